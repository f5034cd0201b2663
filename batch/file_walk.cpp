#include "batch/file_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace pexolin::batch {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsInAnyCase(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

// Walks `dir` (a path to open and to print), adding what `filter` takes to
// `found` and what cannot be read to `errors`.
void walk(const std::string& dir, const WalkFilter& filter, std::vector<std::string>& found,
          std::vector<WalkError>& errors) {
  DIR* const stream = ::opendir(dir.c_str());
  if (stream == nullptr) {
    errors.push_back({dir, errno});
    return;
  }
  const std::string prefix = dir.ends_with('/') ? dir : dir + '/';
  std::vector<std::string> subdirectories;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* const entry = ::readdir(stream);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // What the entry is, without following a link; then what a link
    // points at, which a directory's link is never walked into.
    struct stat file = {};
#ifdef _WIN32
    // The C runtime of Windows knows no links: what the entry is.
    if (::stat((prefix + entry->d_name).c_str(), &file) != 0) {
      errors.push_back({prefix + entry->d_name, errno});
      continue;
    }
    if (S_ISDIR(file.st_mode)) {
      subdirectories.push_back(prefix + entry->d_name);
      continue;
    }
#else
    if (::fstatat(::dirfd(stream), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0) {
      errors.push_back({prefix + entry->d_name, errno});
      continue;
    }
    if (S_ISDIR(file.st_mode)) {
      subdirectories.push_back(prefix + entry->d_name);
      continue;
    }
    if (S_ISLNK(file.st_mode) && ::fstatat(::dirfd(stream), entry->d_name, &file, 0) != 0) {
      continue;  // a dangling link is no file
    }
#endif
    if (S_ISREG(file.st_mode) && (filter.allFiles || takes(filter, name))) {
      found.push_back(prefix + entry->d_name);
    }
  }
  if (error != 0) errors.push_back({dir, error});
  ::closedir(stream);
  for (const std::string& sub : subdirectories) walk(sub, filter, found, errors);
}

}  // namespace

bool takes(const WalkFilter& filter, std::string_view name) {
  return std::ranges::any_of(filter.endings,
                             [&](const std::string& e) { return endsInAnyCase(name, e); });
}

std::vector<WalkError> addDirectory(const std::string& root, const WalkFilter& filter,
                                    FileList& files) {
  std::vector<std::string> found;
  std::vector<WalkError> errors;
  walk(root, filter, found, errors);
  std::sort(found.begin(), found.end());
  for (const std::string& path : found) files.add(path);
  return errors;
}

}  // namespace pexolin::batch
