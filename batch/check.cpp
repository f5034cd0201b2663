#include "batch/check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/shown_path.h"
#ifdef _WIN32
#include "host/win32_paths.h"
#endif

namespace pexolin::batch {
namespace {

constexpr size_t kShownBytes = 64;
// Longer than any line pexolin writes: an answer file this long cannot match,
// and needs no more reading to know it.
constexpr size_t kReadLimit = 256;

bool printable(std::string_view bytes) {
  return std::ranges::all_of(bytes, [](char c) { return c >= 32 && c <= 126; });
}

// Reads at most kReadLimit + 1 bytes of `path` into `bytes`. Returns 0 or
// -errno.
int readAnswer(const std::string& path, std::string* bytes) {
#ifdef _WIN32  // binary, so that the answer's CR LF is read as it is
  const int fd = ::_wopen(widePath(path).c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
#endif
  if (fd < 0) return -errno;
  char block[kReadLimit + 1];
  int status = 0;
  while (bytes->size() <= kReadLimit) {
    const ssize_t n = ::read(fd, block, sizeof block - bytes->size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      status = -errno;
      break;
    }
    bytes->append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return status;
}

}  // namespace

std::string answerPath(std::string_view inputPath) {
  constexpr std::string_view kIn = ".in";
  if (inputPath.size() > kIn.size() && inputPath.ends_with(kIn)) {
    inputPath.remove_suffix(kIn.size());
  }
  return std::string(inputPath) + ".out";
}

std::string showBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes.ends_with("\r\n") &&
      printable(bytes.substr(0, bytes.size() - 2))) {
    return std::string(bytes.substr(0, bytes.size() - 2));
  }
  std::string shown = "\"";
  shown += escapedBytes(bytes.substr(0, kShownBytes));
  shown += '"';
  if (bytes.size() > kShownBytes) shown += "...";
  return shown;
}

FileRecord checkAgainstAnswer(std::string_view inputPath, std::string_view found) {
  const std::string path = answerPath(inputPath);
  std::string expected;
  const int status = readAnswer(path, &expected);
  // The status is tested first: after a failed read, `expected` may hold just the start of the
  // answer.
  if (status == 0 && expected == found) return FileRecord{true, "ok"};
  std::string text = "FAIL ";
  if (status == -ENOENT) {
    text += "no " + shownPath(path);
  } else if (status < 0) {
    text += "cannot read " + shownPath(path) + ": " + std::strerror(-status);
  } else {
    text += "expected " + showBytes(expected);
  }
  return FileRecord{false, text + ", found " + showBytes(found)};
}

}  // namespace pexolin::batch
