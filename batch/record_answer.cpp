#include "batch/record_answer.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "batch/check.h"
#include "host/shown_path.h"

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
#endif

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

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + shownPath(path) + ": " + std::strerror(error);
}

}  // namespace

std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite) {
  const std::string answer = answerPath(inputPath);
  std::string temporary = answer + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return failure("cannot create a temporary file for", answer, errno);
  int error = 0;
#ifdef _WIN32
  // Windows gives a file no mode bits.
  if (!writeAll(fd, bytes)) error = errno;
#else
  if (::fchmod(fd, answerMode()) != 0 || !writeAll(fd, bytes)) error = errno;
#endif
  // A failed close can be the first word of a full disk.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure("cannot write", answer, error);
  }
#ifdef _WIN32
  // Windows' rename never replaces a file: the move that may does.
  if (overwrite) {
    if (::MoveFileExA(temporary.c_str(), answer.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    error = EIO;
  } else if (!::CreateHardLinkA(answer.c_str(), temporary.c_str(), nullptr)) {
    error = ::GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EIO;
  }
#else
  if (overwrite) {
    if (::rename(temporary.c_str(), answer.c_str()) == 0) return {};
    error = errno;
  } else {
    // A link, unlike a rename, never replaces a file that is there.
    if (::link(temporary.c_str(), answer.c_str()) != 0) error = errno;
  }
#endif
  ::unlink(temporary.c_str());
  if (error == EEXIST) return shownPath(answer) + " exists (--overwrite replaces it)";
  return error == 0 ? std::string() : failure("cannot write", answer, error);
}

}  // namespace pexolin::batch
