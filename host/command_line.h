// A companion's arguments, the same on every host. On Windows they are read
// from the wide command line, as UTF-8 whatever the code page, and a word
// with * or ? in its last part stands for the files it matches there, as
// Windows programs expand their own wildcards (cmd passes them as typed).
// Options (words that begin with -, up to a --) are never expanded.
#ifndef PEXOLIN_HOST_COMMAND_LINE_H_
#define PEXOLIN_HOST_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace pexolin {

class CommandLineWords {
 public:
  // The words of `argv` (the program's name first), expanded on Windows.
  CommandLineWords(int argc, char** argv);

  // The count and the array for getopt and CLI11; valid while this lives.
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

  // The first pattern that matched no file (the run should stop with a
  // usage error that names it), or empty.
  const std::string& unmatched() const { return unmatched_; }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
  std::string unmatched_;
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_COMMAND_LINE_H_
