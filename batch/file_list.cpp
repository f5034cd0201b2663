#include "batch/file_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pexolin::batch {

void FileList::add(std::string_view path) {
  starts_.push_back(text_.size());
  text_.append(path);
  text_.push_back('\0');
}

void FileList::addLines(std::string_view bytes, std::string* partial) {
  for (size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    partial->append(bytes.substr(0, end));
    if (!partial->empty()) add(*partial);
    partial->clear();
    bytes.remove_prefix(end + 1);
  }
  partial->append(bytes);
}

int FileList::addLinesOf(const std::string& listPath) {
  const bool standardInput = listPath == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  int status = 0;
  std::string partial;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      status = -errno;
      break;
    }
    addLines(std::string_view(block, static_cast<size_t>(n)), &partial);
  }
  // A last line without its LF still names a file.
  if (status == 0 && !partial.empty()) add(partial);
  if (!standardInput) ::close(fd);
  return status;
}

}  // namespace pexolin::batch
