#include "batch/record_answer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "batch/check.h"
#include "batch/shown_path.h"

namespace pexolin::batch {
namespace {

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

}  // namespace pexolin::batch
