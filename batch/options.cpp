#include "batch/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "batch/exit_status.h"
#include "host/shown_path.h"

namespace pexolin::batch {

#define PEXOLIN_BATCH_USAGE                                                        \
  "usage: pexolin-batch [--jobs N] [--check [--quiet] | --record [--overwrite]]\n" \
  "                     [--json] [--warnings] [--strict] [--null] [--shard K/N]\n" \
  "                     [--ext EXT | --all-files] [--progress | --no-progress]\n"  \
  "                     [--files-from LIST] FILE...\n"

namespace {

constexpr size_t kMaxShards = 1000000000;

bool parseJobs(const char* text, int* jobs) {
  const char* end = text + std::strlen(text);
  int value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || value < 1 || value > kMaxJobs) return false;
  *jobs = value;
  return true;
}

// "K/N" with 0 <= K < N <= kMaxShards.
bool parseShard(const char* text, size_t* shard, size_t* shards) {
  const char* end = text + std::strlen(text);
  size_t k = 0, n = 0;
  const auto [slash, kError] = std::from_chars(text, end, k);
  if (kError != std::errc() || slash == end || *slash != '/') return false;
  const auto [stop, nError] = std::from_chars(slash + 1, end, n);
  if (nError != std::errc() || stop != end || n < 1 || n > kMaxShards || k >= n) return false;
  *shard = k;
  *shards = n;
  return true;
}

// What a row does to the command line: empty, or the usage error.
using Apply = std::string (*)(CommandLine& line, const char* argument);

struct Row {
  OptionSpelling spelling;
  Apply apply;
};

// One row per option, in the order --help and the manual page list them.
const Row kRows[] = {
    {{'j', "jobs", "N",
      "solve on N worker threads (1 to " + std::to_string(kMaxJobs) + "; default:\none per core)"},
     [](CommandLine& line, const char* n) -> std::string {
       if (parseJobs(n, &line.options.jobs)) return {};
       return "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
              escapedText(n) + "'";
     }},
    {{'c', "check", nullptr,
      "compare each NAME.in with NAME.out beside it and\nprint ok or FAIL, then a summary line"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.check = true;
       return {};
     }},
    {{'q', "quiet", nullptr, "with --check: print only the FAIL lines and the\nsummary"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.quiet = true;
       return {};
     }},
    {{'f', "files-from", "LIST",
      "also solve the paths in LIST, one a line (LF or\nCR LF), after the FILEs (- for "
      "standard input)"},
     [](CommandLine& line, const char* list) -> std::string {
       line.options.lists.emplace_back(list);
       return {};
     }},
    {{'0', "null", nullptr, "the paths in each LIST end in NUL, not a line end\n(find -print0)"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.nulSeparated = true;
       return {};
     }},
    {{0, "shard", "K/N",
      "solve only files K, K + N, K + 2N, ... of all the\npaths given, counting from 0 (0 <= K < "
      "N), for one\ntask of N in an array job"},
     [](CommandLine& line, const char* text) -> std::string {
       if (parseShard(text, &line.options.shard, &line.options.shards)) return {};
       return std::string("--shard takes K/N with 0 <= K < N, not '") + escapedText(text) + "'";
     }},
    {{0, "warnings", nullptr,
      "add a column: the kinds of warnings pexolin-explain\ngives for the file, by commas, or - "
      "for none"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.warnings = true;
       return {};
     }},
    {{0, "strict", nullptr,
      "count a file with a warning as failed (FAIL warned\nwith --check); adds the column of "
      "--warnings"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.strict = true;
       return {};
     }},
    {{0, "record", nullptr,
      "write each NAME.out that --check reads: what pexolin\nwould write, CR LF included, "
      "through a temporary file\nNAME.out.partial-PID-N and a rename; an existing\none is kept"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.record = true;
       return {};
     }},
    {{0, "overwrite", nullptr, "with --record: replace existing answer files"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.overwrite = true;
       return {};
     }},
    {{0, "json", nullptr,
      "one JSON object per file, one a line, instead of\nthe tab lines (no summary line with "
      "--check)"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.json = true;
       return {};
     }},
    {{0, "ext", "EXT",
      "a directory gives the files ending in EXT (any case)\ninstead of .in; may be given more "
      "than once"},
     [](CommandLine& line, const char* text) -> std::string {
       // "txt" and ".txt" name the same ending.
       std::string ending = text;
       if (!ending.starts_with('.')) ending.insert(ending.begin(), '.');
       if (ending == "." || ending.find('/') != std::string::npos) {
         return std::string("--ext takes a file name ending, not '") + escapedText(text) + "'";
       }
       line.endings.push_back(std::move(ending));
       return {};
     }},
    {{0, "all-files", nullptr, "a directory gives every regular file"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.walk.allFiles = true;
       return {};
     }},
    {{0, "progress", nullptr, "show progress on standard error even when it is no\nterminal"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.progress = Options::Progress::On;
       return {};
     }},
    {{0, "no-progress", nullptr, "never show progress (the default off a terminal)"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.progress = Options::Progress::Off;
       return {};
     }},
    {{'h', "help", nullptr, "print this help"},
     [](CommandLine& line, const char*) -> std::string {
       line.action = Action::Help;
       return {};
     }},
    {{'V', "version", nullptr, "print the version"},
     [](CommandLine& line, const char*) -> std::string {
       line.action = Action::Version;
       return {};
     }},
};

// The value getopt_long gives row `i`: its short letter, or one past any
// byte for an option without one.
int codeOf(size_t i) {
  return kRows[i].spelling.shortName != 0 ? kRows[i].spelling.shortName : 256 + static_cast<int>(i);
}

CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = std::move(error);
  return line;
}

// Words joined by ", " and wrapped at kWidth columns.
constexpr size_t kWidth = 76;

std::string exitStatusText() {
  std::string words = "Exit status:";
  for (const ExitStatusText& status : kExitStatuses) {
    words += ' ' + std::to_string(status.status) + ' ' + status.when +
             (&status == &kExitStatuses[std::size(kExitStatuses) - 1] ? "." : ",");
  }
  std::string text;
  size_t column = 0;
  size_t from = 0;
  while (from < words.size()) {
    size_t to = words.find(' ', from);
    if (to == std::string::npos) to = words.size();
    const size_t length = to - from;
    if (column > 0 && column + 1 + length > kWidth) {
      text += '\n';
      column = 0;
    } else if (column > 0) {
      text += ' ';
      ++column;
    }
    text.append(words, from, length);
    column += length;
    from = to + 1;
  }
  return text + '\n';
}

std::string helpText() {
  std::string text = PEXOLIN_BATCH_USAGE
      "Solves every input FILE as pexolin would and prints one line per file, in\n"
      "the order given: the path, a tab, and the answer or the stop message. A\n"
      "FILE that is a directory is searched recursively for files whose names "
      "end\n"
      "in .in (any case), taken in byte order of their paths; links to files are\n"
      "followed, links to directories are not.\n"
      "\n";
  constexpr size_t kHelpColumn = 25;
  for (const Row& row : kRows) {
    std::string tag = optionTag(row.spelling);
    tag.insert(0, row.spelling.shortName != 0 ? "  " : "      ");
    if (tag.size() + 1 > kHelpColumn) tag += ' ';
    tag.resize(std::max(tag.size(), kHelpColumn), ' ');
    text += tag;
    for (const char c : std::string_view(row.spelling.help)) {
      text += c;
      if (c == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text + "\n" + exitStatusText() +
         "A user break ends it by the break (SIGINT), after it removed its temporary\n"
         "files and its progress line.\n"
         "\n"
         "When at least " +
         std::to_string(kHintFiles) +
         " files ran and over half of them stopped alike, a hint on\n"
         "standard error says so and names the likely cause.\n"
         "\n"
         "A path holding a control character, a byte that is not UTF-8, a backslash\n"
         "or a double quote is printed in double quotes with C escapes.\n";
}

}  // namespace

const char kUsage[] = PEXOLIN_BATCH_USAGE "       pexolin-batch --help | --version\n";
const std::string kHelp = helpText();

std::string optionTag(const OptionSpelling& spelling) {
  std::string tag;
  if (spelling.shortName != 0) tag = std::string("-") + spelling.shortName + ", ";
  tag += std::string("--") + spelling.longName;
  if (spelling.argument != nullptr) tag += std::string(" ") + spelling.argument;
  return tag;
}

std::vector<OptionSpelling> optionSpellings() {
  std::vector<OptionSpelling> spellings;
  for (const Row& row : kRows) spellings.push_back(row.spelling);
  return spellings;
}

CommandLine parseCommandLine(int argc, char** argv) {
  std::vector<option> longOptions;
  // ':' first: a missing argument is told apart from an unknown option, and
  // getopt itself prints nothing.
  std::string shortOptions = ":";
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const OptionSpelling& s = kRows[i].spelling;
    longOptions.push_back(
        {s.longName, s.argument != nullptr ? required_argument : no_argument, nullptr, codeOf(i)});
    if (s.shortName != 0) {
      shortOptions += s.shortName;
      if (s.argument != nullptr) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  CommandLine line;
  // 0, not 1: getopt_long then starts over, as every call here must.
  optind = 0;
  for (int c;
       (c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (c == ':') return usageError(escapedText(argv[optind - 1]) + " needs an argument");
    size_t row = 0;
    while (row < std::size(kRows) && codeOf(row) != c) ++row;
    if (row == std::size(kRows)) {
      // A short option names itself in optopt; a long one only in argv.
      return usageError(optopt != 0
                            ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                            : "unknown option '" + escapedText(argv[optind - 1]) + "'");
    }
    std::string error = kRows[row].apply(line, optarg);
    if (!error.empty()) return usageError(std::move(error));
    // Help and version win over everything after them.
    if (line.action != Action::Run) return line;
  }
  for (int i = optind; i < argc; ++i) line.options.files.emplace_back(argv[i]);
  if (!line.endings.empty() && line.options.walk.allFiles) {
    return usageError("--ext and --all-files exclude each other: give one");
  }
  if (!line.endings.empty()) line.options.walk.endings = std::move(line.endings);
  if (line.options.record && line.options.check) {
    return usageError("--record writes the answers --check reads: give one of them");
  }
  if (line.options.overwrite && !line.options.record) {
    return usageError("--overwrite needs --record");
  }
  if (line.options.quiet && !line.options.check) return usageError("--quiet needs --check");

  if (line.options.files.empty() && line.options.lists.empty()) {
    return usageError("no input files");
  }
  return line;
}

}  // namespace pexolin::batch
