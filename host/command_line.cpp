#include "host/command_line.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "host/win32_paths.h"
#endif

namespace pexolin {
#ifdef _WIN32
namespace {

// Wildcards in the last part only: the ? of a \\?\ path is none.
bool isPattern(std::string_view word) {
  const size_t slash = word.find_last_of("\\/:");
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  return word.find_first_of("*?") != std::string_view::npos;
}

// The names in one folder that `pattern` matches (its last part may hold
// wildcards), each after the folder part as typed, in byte order; none when
// nothing matches.
std::vector<std::string> matches(const std::string& pattern) {
  const size_t slash = pattern.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(widePath(pattern).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") found.push_back(folder + utf8Text(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

CommandLineWords::CommandLineWords(int argc, char** argv) {
  int count = 0;
  LPWSTR* const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {  // never seen: the words the C runtime split
    words_.assign(argv, argv + argc);
  } else {
    bool options = true;
    for (int i = 0; i < count; ++i) {
      std::string word = utf8Text(wide[i]);
      if (i == 0 || (options && word.starts_with('-')) || !isPattern(word)) {
        if (word == "--") options = false;
        words_.push_back(std::move(word));
        continue;
      }
      std::vector<std::string> found = matches(word);
      if (found.empty() && unmatched_.empty()) unmatched_ = word;
      words_.insert(words_.end(), found.begin(), found.end());
    }
    LocalFree(wide);
  }
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}
#else
CommandLineWords::CommandLineWords(int argc, char** argv) : words_(argv, argv + argc) {
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}
#endif

}  // namespace pexolin
