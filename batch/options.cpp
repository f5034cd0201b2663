#include "batch/options.h"

#include <getopt.h>

#include <charconv>
#include <cstring>

#include "host/shown_path.h"

namespace pexolin::batch {

#define PEXOLIN_BATCH_USAGE                                                        \
  "usage: pexolin-batch [--jobs N] [--check [--quiet] | --record [--overwrite]]\n" \
  "                     [--json] [--warnings] [--strict] [--null] [--shard K/N]\n" \
  "                     [--ext EXT | --all-files] [--progress | --no-progress]\n"  \
  "                     [--files-from LIST] FILE...\n"

const char kUsage[] = PEXOLIN_BATCH_USAGE "       pexolin-batch --help | --version\n";

const char kHelp[] = PEXOLIN_BATCH_USAGE
    "Solves every input FILE as pexolin would and prints one line per file, in\n"
    "the order given: the path, a tab, and the answer or the stop message. A\n"
    "FILE that is a directory is searched recursively for files whose names end\n"
    "in .in (any case), taken in byte order of their paths; links to files are\n"
    "followed, links to directories are not.\n"
    "\n"
    "  -j, --jobs N           solve on N worker processes (1 to 1024; default:\n"
    "                         one per core)\n"
    "  -c, --check            compare each NAME.in with NAME.out beside it and\n"
    "                         print ok or FAIL, then a summary line\n"
    "  -q, --quiet            with --check: print only the FAIL lines and the\n"
    "                         summary\n"
    "      --warnings         add a column: the kinds of warnings pexolin-explain\n"
    "                         gives for the file, by commas, or - for none\n"
    "      --strict           count a file with a warning as failed (FAIL warned\n"
    "                         with --check); adds the column of --warnings\n"
    "      --record           write each NAME.out that --check reads: what pexolin\n"
    "                         would write, CR LF included, through a temporary file\n"
    "                         NAME.out.partial-PID-N and a rename; an existing\n"
    "                         one is kept\n"
    "      --overwrite        with --record: replace existing answer files\n"
    "      --json             one JSON object per file, one a line, instead of\n"
    "                         the tab lines (no summary line with --check)\n"
    "      --ext EXT          a directory gives the files ending in EXT (any case)\n"
    "                         instead of .in; may be given more than once\n"
    "      --all-files        a directory gives every regular file\n"
    "      --progress         show progress on standard error even when it is no\n"
    "                         terminal\n"
    "      --no-progress      never show progress (the default off a terminal)\n"
    "  -f, --files-from LIST  also solve the paths in LIST, one a line (LF or\n"
    "                         CR LF), after the FILEs (- for standard input)\n"
    "  -0, --null             the paths in each LIST end in NUL, not a line end\n"
    "                         (find -print0)\n"
    "      --shard K/N        solve only files K, K + N, K + 2N, ... of all the\n"
    "                         paths given, counting from 0 (0 <= K < N), for one\n"
    "                         task of N in an array job\n"
    "  -h, --help             print this help\n"
    "  -V, --version          print the version\n"
    "\n"
    "Exit status: 0 when every file ended normally (with --check: matched; with\n"
    "--record: had its answer written, whatever the answer; with --strict:\n"
    "and had no warning), 1 when any did not, 64 on a usage error or\n"
    "when no LIST holds a path, 65 when a LIST of lines holds a NUL, 66 when a\n"
    "LIST cannot be read, or (after the run) a directory could not be read, 70\n"
    "when a worker died, 71 when no worker could be started, 73 when --record\n"
    "could not write an answer file (after the run), 74 when standard output\n"
    "cannot be written. A user break ends it by the break (SIGINT), after it\n"
    "removed its temporary files and its progress line.\n"
    "\n"
    "When at least 10 files ran and over half of them stopped alike, a hint on\n"
    "standard error says so and names the likely cause.\n"
    "\n"
    "A path holding a control character, a byte that is not UTF-8, a backslash\n"
    "or a double quote is printed in double quotes with C escapes.\n";

namespace {

// Long options without a short one.
constexpr int kWarnings = 256;
constexpr int kStrict = 257;
constexpr int kShard = 258;
constexpr int kRecord = 259;
constexpr int kOverwrite = 260;
constexpr int kJson = 261;
constexpr int kExt = 262;
constexpr int kAllFiles = 263;
constexpr int kProgress = 264;
constexpr int kNoProgress = 265;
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

CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  static const option kLongOptions[] = {
      {"jobs", required_argument, nullptr, 'j'},
      {"check", no_argument, nullptr, 'c'},
      {"quiet", no_argument, nullptr, 'q'},
      {"files-from", required_argument, nullptr, 'f'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"null", no_argument, nullptr, '0'},
      {"warnings", no_argument, nullptr, kWarnings},
      {"strict", no_argument, nullptr, kStrict},
      {"shard", required_argument, nullptr, kShard},
      {"record", no_argument, nullptr, kRecord},
      {"overwrite", no_argument, nullptr, kOverwrite},
      {"json", no_argument, nullptr, kJson},
      {"ext", required_argument, nullptr, kExt},
      {"all-files", no_argument, nullptr, kAllFiles},
      {"progress", no_argument, nullptr, kProgress},
      {"no-progress", no_argument, nullptr, kNoProgress},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<std::string> endings;
  CommandLine line;
  // 0, not 1: getopt_long then starts over, as every call here must.
  optind = 0;
  // ':' first: a missing argument is told apart from an unknown option, and
  // getopt itself prints nothing.
  for (int c; (c = getopt_long(argc, argv, ":j:cqf:hV0", kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'j':
        if (!parseJobs(optarg, &line.options.jobs)) {
          return usageError("--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) +
                            ", not '" + escapedText(optarg) + "'");
        }
        break;
      case 'c':
        line.options.check = true;
        break;
      case 'q':
        line.options.quiet = true;
        break;
      case kWarnings:
        line.options.warnings = true;
        break;
      case kStrict:
        line.options.strict = true;
        break;
      case kShard:
        if (!parseShard(optarg, &line.options.shard, &line.options.shards)) {
          return usageError(std::string("--shard takes K/N with 0 <= K < N, not '") +
                            escapedText(optarg) + "'");
        }
        break;
      case '0':
        line.options.nulSeparated = true;
        break;
      case kRecord:
        line.options.record = true;
        break;
      case kOverwrite:
        line.options.overwrite = true;
        break;
      case kJson:
        line.options.json = true;
        break;
      case kExt: {
        // "txt" and ".txt" name the same ending.
        std::string ending = optarg;
        if (!ending.starts_with('.')) ending.insert(ending.begin(), '.');
        if (ending == "." || ending.find('/') != std::string::npos) {
          return usageError(std::string("--ext takes a file name ending, not '") +
                            escapedText(optarg) + "'");
        }
        endings.push_back(std::move(ending));
        break;
      }
      case kAllFiles:
        line.options.walk.allFiles = true;
        break;
      case kProgress:
        line.options.progress = Options::Progress::On;
        break;
      case kNoProgress:
        line.options.progress = Options::Progress::Off;
        break;
      case 'f':
        line.options.lists.emplace_back(optarg);
        break;
      case 'h':
        line.action = Action::Help;
        return line;
      case 'V':
        line.action = Action::Version;
        return line;
      case ':':
        return usageError(escapedText(argv[optind - 1]) + " needs an argument");
      default:
        // A short option names itself in optopt; a long one only in argv.
        return usageError(optopt != 0
                              ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                              : "unknown option '" + escapedText(argv[optind - 1]) + "'");
    }
  }
  for (int i = optind; i < argc; ++i) line.options.files.emplace_back(argv[i]);
  if (!endings.empty() && line.options.walk.allFiles) {
    return usageError("--ext and --all-files exclude each other: give one");
  }
  if (!endings.empty()) line.options.walk.endings = std::move(endings);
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
