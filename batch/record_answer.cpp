#include "batch/record_answer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "batch/check.h"
#include "batch/options.h"
#include "host/shown_path.h"
#ifdef _WIN32
#include "host/win32_errors.h"
#include "host/win32_paths.h"
#endif

namespace pexolin::batch {
namespace {

#ifndef _WIN32
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

// The temporary files being written, for a break to remove. A slot's
// sequence is odd while its path names a temporary: the path changes only
// while it is even, so a break that reads the same odd sequence before and
// after copying the path has copied a whole one.
struct HeldTemporary {
  std::atomic<bool> claimed{false};
  std::atomic<uint32_t> sequence{0};
  char path[4096] = {};
};
// One for each worker, as many as --jobs allows; a record that finds none
// free (or whose path is longer) goes without. Zeros from the start, not
// set by a constructor at start-up, which would touch its 4 MiB at every run.
constinit std::array<HeldTemporary, kMaxJobs> held;
// Set by a break: from then on no worker thread creates a temporary file,
// and the break waits for the creates under way (`creating`) before it
// removes the files, so that none is made behind its back.
std::atomic<bool> breaking{false};
std::atomic<int> creating{0};

// The temporary file of one record, named before it is created, so that a
// break at any moment finds it.
class Temporary {
 public:
  explicit Temporary(const std::string& answer) {
    static std::atomic<uint64_t> made{0};
    name_ = answer + kTemporaryInfix + std::to_string(::getpid()) + "-" +
            std::to_string(made.fetch_add(1));
    if (name_.size() >= sizeof held[0].path) return;
    for (HeldTemporary& slot : held) {
      if (slot.claimed.exchange(true)) continue;
      name_.copy(slot.path, name_.size());
      slot.path[name_.size()] = '\0';
      slot.sequence.fetch_add(1);
      slot_ = &slot;
      return;
    }
  }
  ~Temporary() {
    if (created_) static_cast<void>(::unlink(name_.c_str()));
    if (slot_ == nullptr) return;
    slot_->sequence.fetch_add(1);
    slot_->claimed.store(false);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // Creates the file, with 0666 less the umask (the mode pexolin's create
  // gives); returns its descriptor, or -1 with errno set.
  int create() {
    creating.fetch_add(1);
    int fd = -1;
    if (breaking.load()) {
      errno = EINTR;
    } else {
      fd = ::open(name_.c_str(), kCreateFlags, 0666);
    }
    created_ = fd >= 0;
    creating.fetch_sub(1);
    return fd;
  }
  // The file was renamed: there is none to remove.
  void renamed() { created_ = false; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  HeldTemporary* slot_ = nullptr;
  bool created_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
#endif

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + shownPath(path) + ": " + std::strerror(error);
}

}  // namespace

#ifdef _WIN32
// A break on Windows is left to the system's handler, which ends the
// process at once: there is nothing it could remove while a file is open.
void removeHeldTemporaries() {}

// On Windows by the wide calls, so that a name in any script and a long
// folder are written where they are meant: the answer goes to a new
// temporary file beside its place, then moves (or, without --overwrite,
// links) into it.
std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite) {
  const std::string answer = answerPath(inputPath);
  const std::wstring wideAnswer = widePath(answer);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  static std::atomic<uint32_t> made{0};
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = wideAnswer + widePath(kTemporaryInfix) + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(made.fetch_add(1));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    return failure("cannot create a temporary file for", answer,
                   errnoForWin32Error(GetLastError()));
  }
  int error = 0;
  while (!bytes.empty() && error == 0) {
    DWORD n = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr)) {
      error = errnoForWin32Error(GetLastError());
    } else if (n == 0) {
      error = ENOSPC;
    }
    bytes.remove_prefix(n);
  }
  if (!CloseHandle(file) && error == 0) error = errnoForWin32Error(GetLastError());
  if (error == 0) {
    // A link, unlike a move, never replaces a file that is there.
    if (overwrite) {
      if (MoveFileExW(temporary.c_str(), wideAnswer.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
      error = errnoForWin32Error(GetLastError());
    } else if (!CreateHardLinkW(wideAnswer.c_str(), temporary.c_str(), nullptr)) {
      error = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : errnoForWin32Error(GetLastError());
    }
  }
  DeleteFileW(temporary.c_str());
  if (error == EEXIST) return shownPath(answer) + " exists (--overwrite replaces it)";
  return error == 0 ? std::string() : failure("cannot write", answer, error);
}
#else
void removeHeldTemporaries() {
  breaking.store(true);
  // A create takes microseconds; a file system that hangs one gets two
  // seconds, and its file may then stay.
  for (int waited = 0; creating.load() != 0 && waited < 2000; ++waited) {
    const timespec millisecond = {0, 1000000};
    static_cast<void>(::nanosleep(&millisecond, nullptr));
  }
  for (HeldTemporary& slot : held) {
    const uint32_t before = slot.sequence.load();
    if (before % 2 == 0) continue;
    char path[sizeof slot.path];
    std::memcpy(path, slot.path, sizeof path);
    if (slot.sequence.load() == before) static_cast<void>(::unlink(path));
  }
}

std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite) {
  const std::string answer = answerPath(inputPath);
  // The name tells what a kill -9 left behind. It is new to the folder
  // unless a process of the same number left it there: then the next one.
  std::optional<Temporary> temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temporary.emplace(answer);
    fd = temporary->create();
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failure("cannot create a temporary file for", answer, errno);
  int error = 0;
  if (!writeAll(fd, bytes)) error = errno;
  // A failed close can be the first word of a full disk.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return failure("cannot write", answer, error);
  const std::string& name = temporary->name();
  if (overwrite) {
    if (::rename(name.c_str(), answer.c_str()) == 0) {
      temporary->renamed();
      return {};
    }
    error = errno;
  } else {
    // A link, unlike a rename, never replaces a file that is there.
    if (::link(name.c_str(), answer.c_str()) != 0) error = errno;
  }
  if (error == EEXIST) return shownPath(answer) + " exists (--overwrite replaces it)";
  return error == 0 ? std::string() : failure("cannot write", answer, error);
}
#endif

}  // namespace pexolin::batch
