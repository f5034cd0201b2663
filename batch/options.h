// The command line of pexolin-batch: which files to solve, on how many
// workers, and whether to check the outcomes against stored answers.
#ifndef PEXOLIN_BATCH_OPTIONS_H_
#define PEXOLIN_BATCH_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "batch/file_walk.h"
#include "host/option_table.h"

namespace pexolin::batch {

inline constexpr int kMaxJobs = 1024;
// The fewest files for which a common stop is worth a hint.
inline constexpr size_t kHintFiles = 10;

struct Options {
  int jobs = 0;  // 0: one worker per core this process may run on
  bool check = false;
  bool nulSeparated = false;  // --null: the lists' paths end in NUL
  bool warnings = false;      // --warnings: a column of warning kinds
  bool strict = false;        // --strict: a warning fails the file
  bool record = false;        // --record: write each NAME.out that --check reads
  bool overwrite = false;     // --overwrite: --record replaces answers already there
  bool json = false;          // --json: one JSON object per file, per line
  bool quiet = false;         // --quiet: with --check, no line for a file that passed
  // --progress / --no-progress; unset: when standard error is a terminal.
  enum class Progress { Auto, On, Off } progress = Progress::Auto;
  WalkFilter walk;  // --ext, --all-files: what a directory FILE gives
  // --shard K/N: only the files K, K + N, K + 2N, ... of the list (from 0).
  size_t shard = 0;
  size_t shards = 1;
  std::vector<std::string> lists;  // --files-from, in the order given
  std::vector<std::string> files;  // the FILE operands, in order
};

enum class Action { Run, Help, Version, UsageError };

struct CommandLine {
  Action action = Action::Run;
  Options options;
  std::string error;                 // with UsageError: what was wrong, in a few words
  std::vector<std::string> endings;  // while parsing: the --ext endings so far
};

// Every option of the command line, in the order --help lists them (one
// row of the table in options.cpp each).
std::vector<OptionSpelling> optionSpellings();

// Parses argv (argv[0] is the program). Options may come before, between and
// after the files; "--" ends them. Help and version win over everything
// after them. Without a FILE or a --files-from there is nothing to do, which
// is a usage error.
CommandLine parseCommandLine(int argc, char** argv);

// The short usage for standard error, and the help text (made from the
// option table and the exit statuses), each ending in LF.
extern const char kUsage[];
extern const std::string kHelp;

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_OPTIONS_H_
