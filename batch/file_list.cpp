#include "batch/file_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#ifdef _WIN32
#include "host/win32_paths.h"
#endif

namespace pexolin::batch {

void FileList::add(std::string_view path) {
  starts_.push_back(text_.size());
  text_.append(path);
  text_.push_back('\0');
}

void FileList::addEntry(std::string_view entry, bool nulSeparated) {
  // A list written on Windows ends its lines in CR LF; a name that really
  // ends in CR needs a NUL-separated list.
  if (!nulSeparated && entry.ends_with('\r')) entry.remove_suffix(1);
  if (!entry.empty()) add(entry);
}

bool FileList::addPaths(std::string_view bytes, bool nulSeparated, std::string* partial) {
  const char end = nulSeparated ? '\0' : '\n';
  for (size_t at; (at = bytes.find(end)) != std::string_view::npos;) {
    const std::string_view piece = bytes.substr(0, at);
    if (!nulSeparated && piece.find('\0') != std::string_view::npos) return false;
    ++lines_;
    if (partial->empty()) {
      addEntry(piece, nulSeparated);
    } else {
      // The pieces are joined before the entry is added, since a CR to be removed may have ended
      // the previous block.
      partial->append(piece);
      addEntry(*partial, nulSeparated);
      partial->clear();
    }
    bytes.remove_prefix(at + 1);
  }
  // The tail is tested before it is carried over, so `partial` never holds a NUL in a list of
  // lines.
  if (!nulSeparated && bytes.find('\0') != std::string_view::npos) return false;
  partial->append(bytes);
  return true;
}

FileList::ListRead FileList::addListOf(const std::string& listPath, bool nulSeparated) {
  ListRead result;
  const bool standardInput = listPath == "-";
#ifdef _WIN32  // binary: the C runtime would end a list at a Ctrl-Z
  const int flags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
  const int flags = O_RDONLY | O_CLOEXEC;
#endif
#ifdef _WIN32
  const int fd = standardInput ? STDIN_FILENO : ::_wopen(widePath(listPath).c_str(), flags);
#else
  const int fd = standardInput ? STDIN_FILENO : ::open(listPath.c_str(), flags);
#endif
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  lines_ = 0;
  std::string partial;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (!addPaths(std::string_view(block, static_cast<size_t>(n)), nulSeparated, &partial)) {
      result.nulLine = lines_ + 1;
      break;
    }
  }
  // A last path without its end still names a file.
  if (result.ok()) addEntry(partial, nulSeparated);
  if (!standardInput) ::close(fd);
  return result;
}

}  // namespace pexolin::batch
