/*
 * Turns the words of the command line into a CommandLine. One table, kRows, holds each option's
 * spelling, its help and the handler that stores it. parseCommandLine passes the table to
 * parseOptions, then tests what no single row can see, such as options that exclude or need each
 * other and a run without input. A handler answers with an empty string for success and otherwise
 * with the message, which usageError turns into the result. The help text is built from the same
 * table, so a new row shows up in both.
 */
#include "batch/options.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <sstream>

#include "batch/exit_status.h"
#include "host/shown_path.h"

namespace pexolin::batch {

// A macro rather than a constant, because kUsage and helpText join it to the string literals that
// follow it, which the language does only for literals.
#define PEXOLIN_BATCH_USAGE                                                        \
  "usage: pexolin-batch [--jobs N] [--check [--quiet] | --record [--overwrite]]\n" \
  "                     [--json] [--warnings] [--strict] [--null] [--shard K/N]\n" \
  "                     [--ext EXT | --all-files] [--progress | --no-progress]\n"  \
  "                     [--files-from LIST] FILE...\n"

namespace {

constexpr size_t kMaxShards = 1000000000;

// Takes the text only if the number fills it: "2x" stops before the end, and an empty text or one
// too large for an int gives an error. On false, *jobs keeps its value.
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
  // The test for the end comes before *slash is read, so "1" fails here, for want of a slash.
  // "-1/4" fails too, as from_chars takes no minus sign for an unsigned type.
  if (kError != std::errc() || slash == end || *slash != '/') return false;
  const auto [stop, nError] = std::from_chars(slash + 1, end, n);
  // "1/" leaves no digits for N and gives an error, "1/4x" stops short of the end, and "3/3" fails
  // on k >= n. The outputs are set only after every test has passed.
  if (nError != std::errc() || stop != end || n < 1 || n > kMaxShards || k >= n) return false;
  *shard = k;
  *shards = n;
  return true;
}

// The row of an option that only sets `flag` of the options.
template <bool Options::*flag>
std::string setOption(CommandLine& line, const char*) {
  // The member is a template argument, so each flag gets a function of its own with the two
  // parameters the table's other handlers have. The argument is ignored and the result is success.
  line.options.*flag = true;
  return {};
}

// One row per option, in the order --help and the manual page list them.
const OptionRow<CommandLine> kRows[] = {
    {{"jobs", 'j', Takes::Argument, "N",
      "solve on N worker threads (1 to " + std::to_string(kMaxJobs) + "; default:\none per core)"},
     [](CommandLine& line, const char* n) -> std::string {
       if (parseJobs(n, &line.options.jobs)) return {};
       return "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
              escapedText(n) + "'";
     }},
    {{"check", 'c', Takes::Nothing, nullptr,
      "compare each NAME.in with NAME.out beside it and\nprint ok or FAIL, then a summary line"},
     setOption<&Options::check>},
    {{"quiet", 'q', Takes::Nothing, nullptr,
      "with --check: print only the FAIL lines and the\nsummary"},
     setOption<&Options::quiet>},
    {{"files-from", 'f', Takes::Argument, "LIST",
      "also solve the paths in LIST, one a line (LF or\nCR LF), after the FILEs (- for "
      "standard input)"},
     [](CommandLine& line, const char* list) -> std::string {
       line.options.lists.emplace_back(list);
       return {};
     }},
    {{"null", '0', Takes::Nothing, nullptr,
      "the paths in each LIST end in NUL, not a line end\n(find -print0)"},
     setOption<&Options::nulSeparated>},
    {{"shard", 0, Takes::Argument, "K/N",
      "solve only files K, K + N, K + 2N, ... of all the\npaths given, counting from 0 (0 <= K < "
      "N), for one\ntask of N in an array job"},
     [](CommandLine& line, const char* text) -> std::string {
       if (parseShard(text, &line.options.shard, &line.options.shards)) return {};
       return std::string("--shard takes K/N with 0 <= K < N, not '") + escapedText(text) + "'";
     }},
    {{"warnings", 0, Takes::Nothing, nullptr,
      "add a column: the kinds of warnings pexolin-explain\ngives for the file, by commas, or - "
      "for none"},
     setOption<&Options::warnings>},
    {{"strict", 0, Takes::Nothing, nullptr,
      "count a file with a warning as failed (FAIL warned\nwith --check); adds the column of "
      "--warnings"},
     setOption<&Options::strict>},
    {{"record", 0, Takes::Nothing, nullptr,
      "write each NAME.out that --check reads: what pexolin\nwould write, CR LF included, "
      "through a temporary file\nNAME.out.partial-PID-N and a rename; an existing\none is kept"},
     setOption<&Options::record>},
    {{"overwrite", 0, Takes::Nothing, nullptr, "with --record: replace existing answer files"},
     setOption<&Options::overwrite>},
    {{"json", 0, Takes::Nothing, nullptr,
      "one JSON object per file, one a line, instead of\nthe tab lines (no summary line with "
      "--check)"},
     setOption<&Options::json>},
    {{"ext", 0, Takes::Argument, "EXT",
      "a directory gives the files ending in EXT (any case)\ninstead of .in; may be given more "
      "than once"},
     [](CommandLine& line, const char* text) -> std::string {
       // "txt" and ".txt" name the same ending.
       std::string ending = text;
       // An empty EXT becomes "." here and is refused below, since a lone dot is no ending. A
       // slash is refused because no file name can hold one, so such an ending would match
       // nothing.
       if (!ending.starts_with('.')) ending.insert(ending.begin(), '.');
       if (ending == "." || ending.find('/') != std::string::npos) {
         return std::string("--ext takes a file name ending, not '") + escapedText(text) + "'";
       }
       // Gathered apart from walk.endings, which starts out holding ".in": adding there would
       // extend the default instead of replacing it.
       line.endings.push_back(std::move(ending));
       return {};
     }},
    {{"all-files", 0, Takes::Nothing, nullptr, "a directory gives every regular file"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.walk.allFiles = true;
       return {};
     }},
    {{"progress", 0, Takes::Nothing, nullptr,
      "show progress on standard error even when it is no\nterminal"},
     [](CommandLine& line, const char*) -> std::string {
       // This row and the next set the same field, so the last one given wins.
       line.options.progress = Options::Progress::On;
       return {};
     }},
    {{"no-progress", 0, Takes::Nothing, nullptr,
      "never show progress (the default off a terminal)"},
     [](CommandLine& line, const char*) -> std::string {
       line.options.progress = Options::Progress::Off;
       return {};
     }},
    {{"help", 'h', Takes::Nothing, nullptr, "print this help"}, act<Action::Help>, true},
    {{"version", 'V', Takes::Nothing, nullptr, "print the version"}, act<Action::Version>, true},
};

// Starts from a fresh CommandLine, so none of the options read before the error reach the caller.
CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = std::move(error);
  return line;
}

// The exit statuses as words, wrapped at kWidth columns.
constexpr size_t kWidth = 76;

std::string exitStatusText() {
  std::string words = "Exit status:";
  for (const ExitStatusText& status : kExitStatuses) {
    // The last row is told by its address, which works only while the loop variable is a
    // reference. It gets a full stop, the others a comma.
    words += ' ' + std::to_string(status.status) + ' ' + status.when +
             (&status == &kExitStatuses[std::size(kExitStatuses) - 1] ? "." : ",");
  }
  std::string text;
  size_t lineStart = 0;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    // The 1 is the space before the word: on a line of 70 characters a word of 5 makes 76 and
    // fits, one of 6 starts a new line. A line that is still empty takes its word whatever the
    // length, so an overlong word leaves no blank line before it.
    if (text.size() > lineStart && text.size() - lineStart + 1 + word.size() > kWidth) {
      text += '\n';
      lineStart = text.size();
    } else if (text.size() > lineStart) {
      text += ' ';
    }
    text += word;
  }
  return text + '\n';
}

std::string helpText() {
  return PEXOLIN_BATCH_USAGE
         "Solves every input FILE as pexolin would and prints one line per file, in\n"
         "the order given: the path, a tab, and the answer or the stop message. A\n"
         "FILE that is a directory is searched recursively for files whose names end\n"
         "in .in (any case), taken in byte order of their paths; links to files are\n"
         "followed, links to directories are not.\n"
         "\n" +
         optionList(optionSpellings(), true) + "\n" + exitStatusText() +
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
// Built at start-up from kRows, so it must stay below the table: objects of one file are
// initialized in the order they are defined. Initializers in other files cannot count on it being
// ready.
const std::string kHelp = helpText();

std::vector<OptionSpelling> optionSpellings() { return spellingsOf<CommandLine>(kRows); }

CommandLine parseCommandLine(int argc, char** argv) {
  static constexpr OptionErrors kErrors = {
      [](const std::string& option) { return "unknown option '" + escapedText(option) + "'"; },
      [](const std::string& option) { return escapedText(option) + " needs an argument"; }};
  CommandLine line;
  // Handlers write into line, and the FILE operands go straight to options.files. The checks on
  // pairs wait until all words are read, so the order in which two options were given does not
  // matter.
  std::string error = parseOptions(argc, argv, kRows, kErrors, line, line.options.files);
  if (!error.empty()) return usageError(std::move(error));
  // Help and version win over everything after them.
  if (line.action != Action::Run) return line;
  if (!line.endings.empty() && line.options.walk.allFiles) {
    return usageError("--ext and --all-files exclude each other: give one");
  }
  // Without --ext the walk keeps its default ending.
  if (!line.endings.empty()) line.options.walk.endings = std::move(line.endings);
  if (line.options.record && line.options.check) {
    return usageError("--record writes the answers --check reads: give one of them");
  }
  if (line.options.overwrite && !line.options.record) {
    return usageError("--overwrite needs --record");
  }
  if (line.options.quiet && !line.options.check) return usageError("--quiet needs --check");

  // A list alone is enough to run; whether it names any files is not looked at here.
  if (line.options.files.empty() && line.options.lists.empty()) {
    return usageError("no input files");
  }
  return line;
}

}  // namespace pexolin::batch
