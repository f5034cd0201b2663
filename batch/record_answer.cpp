#include "batch/record_answer.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "batch/check.h"
#include "host/shown_path.h"
#ifdef _WIN32
#include "host/win32_errors.h"
#include "host/win32_paths.h"
#endif

namespace pexolin::batch {
namespace {

#ifndef _WIN32
// The mode pexolin's own create gives a file: 0666 less the umask.
mode_t answerMode() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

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
    temporary = wideAnswer + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(made.fetch_add(1));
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
std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite) {
  const std::string answer = answerPath(inputPath);
  std::string temporary = answer + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return failure("cannot create a temporary file for", answer, errno);
  int error = 0;
  if (::fchmod(fd, answerMode()) != 0 || !writeAll(fd, bytes)) error = errno;
  // A failed close can be the first word of a full disk.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure("cannot write", answer, error);
  }
  if (overwrite) {
    if (::rename(temporary.c_str(), answer.c_str()) == 0) return {};
    error = errno;
  } else {
    // A link, unlike a rename, never replaces a file that is there.
    if (::link(temporary.c_str(), answer.c_str()) != 0) error = errno;
  }
  ::unlink(temporary.c_str());
  if (error == EEXIST) return shownPath(answer) + " exists (--overwrite replaces it)";
  return error == 0 ? std::string() : failure("cannot write", answer, error);
}
#endif

}  // namespace pexolin::batch
