#include "batch/file_walk.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include "host/win32_errors.h"
#include "host/win32_paths.h"
#endif

namespace pexolin::batch {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsInAnyCase(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

#ifdef _WIN32
// Walks `dir` (a path to open and to print, joined with Windows' separator),
// adding what `filter` takes to `found` and what cannot be read to `errors`.
// Windows' names are read wide and kept in UTF-8; a link (a reparse point)
// is what it points at, and a directory's is not walked into.
void walk(const std::string& dir, const WalkFilter& filter, std::vector<std::string>& found,
          std::vector<WalkError>& errors) {
  const std::string prefix = dir.ends_with('\\') || dir.ends_with('/') ? dir : dir + '\\';
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(widePath(prefix + '*').c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    errors.push_back({dir, errnoForWin32Error(GetLastError())});
    return;
  }
  std::vector<std::string> subdirectories;
  do {
    const std::wstring_view wide = entry.cFileName;
    if (wide == L"." || wide == L"..") continue;
    const std::string name = utf8Text(wide);
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) subdirectories.push_back(prefix + name);
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0 && (filter.allFiles || takes(filter, name))) {
      found.push_back(prefix + name);
    }
  } while (FindNextFileW(search, &entry));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) errors.push_back({dir, errnoForWin32Error(error)});
  for (const std::string& sub : subdirectories) walk(sub, filter, found, errors);
}
#else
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
    if (S_ISREG(file.st_mode) && (filter.allFiles || takes(filter, name))) {
      found.push_back(prefix + entry->d_name);
    }
  }
  if (error != 0) errors.push_back({dir, error});
  ::closedir(stream);
  for (const std::string& sub : subdirectories) walk(sub, filter, found, errors);
}
#endif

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

bool isDirectory(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  struct stat status = {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

}  // namespace pexolin::batch
