// pexolin-explain as a user runs it: its answers against the real pexolin
// binary on random files of every family, its drawings through the real
// dot, and its command line.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/binary_run.h"
#include "testing/fixtures.h"
#include "testing/random_inputs.h"
#include "testing/terminal_run.h"

namespace pexolin {
namespace {

struct ShellOutcome {
  int status;
  std::string output, errors;
};

// Runs `command` with sh in `dir`, standard output and error kept apart.
ShellOutcome shell(const TempDir& dir, const std::string& command) {
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  const int wait = std::system(
      ("cd '" + dir.path() + "' && " + command + " >'" + out + "' 2>'" + err + "'").c_str());
  ShellOutcome outcome{WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, readFile(out).value_or(""),
                       readFile(err).value_or("")};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return outcome;
}

const std::string kExplain = PEXOLIN_EXPLAIN_BINARY;

TEST(ExplainBinary, AnswersEqualPexolinsOnRandomFiles) {
  std::mt19937 random(20261222);
  int runs = 0, stops = 0;
  std::set<std::string> locations;
  for (int round = 0; round < 27; ++round) {
    for (int family = 0; family < kInputFamilies; ++family) {
      TempDir dir;
      ASSERT_TRUE(placeRandomInput(static_cast<InputFamily>(family), random, dir.file(kInput)));
      const std::string name =
          "family " + std::to_string(family) + " round " + std::to_string(round);
      const Outcome explained = run(dir, {kExplain, "--json"});
      // The result file compared below must be pexolin's own.
      EXPECT_FALSE(std::filesystem::exists(dir.file(kResult))) << name;
      const Outcome pexolin = run(dir, {PEXOLIN_BINARY});
      const auto json = nlohmann::json::parse(explained.output);
      ++runs;
      EXPECT_EQ(explained.status, pexolin.status) << name;
      EXPECT_EQ(json["status"], pexolin.status) << name;
      if (pexolin.status != 0) {
        ++stops;
        ASSERT_TRUE(json["stop"].is_object()) << name;
        locations.insert(json["stop"]["location"]);
        EXPECT_EQ(json["stop"]["message"].get<std::string>() + "\r\n", pexolin.output) << name;
        EXPECT_TRUE(json["answer"].is_null()) << name;
      } else {
        EXPECT_TRUE(json["stop"].is_null()) << name;
        EXPECT_EQ(json["answer"].get<std::string>() + "\r\n", readFile(dir.file(kResult))) << name;
      }
    }
  }
  // Both outcomes must have come up often enough to mean something.
  EXPECT_GT(stops, runs / 5);
  EXPECT_LT(stops, runs * 4 / 5);
  EXPECT_GE(locations.size(), 8u);
}

// README's command, pexolin-explain `option` | dot -Tsvg, must take the
// input in `dir` without a word on standard error, within a deadline that
// only a hang can miss. Returns the SVG.
std::string expectDotTakes(const TempDir& dir, const std::string& name,
                           const std::string& option = "--dot") {
  const ShellOutcome drawn =
      shell(dir, "timeout 120 sh -c \"'" + kExplain + "' " + option + " | dot -Tsvg > g.svg\"");
  EXPECT_EQ(drawn.status, 0) << name << " " << option << ": " << drawn.errors;
  EXPECT_EQ(drawn.errors, "") << name << " " << option;
  const std::string svg = readFile(dir.file("g.svg")).value_or("");
  EXPECT_NE(svg.find("<svg"), std::string::npos) << name << " " << option;
  return svg;
}

size_t svgEdges(const std::string& svg) {
  size_t edges = 0;
  for (size_t at = 0; (at = svg.find("class=\"edge\"", at)) != std::string::npos; ++at) ++edges;
  return edges;
}

TEST(ExplainBinary, EveryDrawingRendersWithDot) {
  TempDir dir;
  ASSERT_EQ(shell(dir, "command -v dot").status, 0) << "graphviz's dot is needed";
  for (const auto& entry : std::filesystem::directory_iterator(PEXOLIN_EXAMPLES)) {
    if (entry.path().extension() == ".in") {
      writeFile(dir.file(kInput), readFile(entry.path()).value());
      expectDotTakes(dir, entry.path().filename());
    }
  }
  std::mt19937 random(7);
  for (int i = 0; i < 2 * kInputFamilies; ++i) {
    TempDir fresh;  // a directory or a missing file must not outlive its turn
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, fresh.file(kInput)));
    for (const char* option : {"--dot", "--dot=all"}) {
      expectDotTakes(fresh, "random file " + std::to_string(i), option);
    }
  }
}

// `nodes` nodes and `lines` edge lines on distinct pairs, with random costs
// over the whole 16-bit range.
std::string randomNetwork(std::mt19937& random, int nodes, int lines) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= nodes; ++i) {
    for (int j = i + 1; j <= nodes; ++j) pairs.emplace_back(j, i);
  }
  std::shuffle(pairs.begin(), pairs.end(), random);
  std::uniform_int_distribution<int> cost(-32768, 32767);
  std::string text = std::to_string(nodes) + " " + std::to_string(lines) + "\r\n";
  for (int k = 0; k < lines; ++k) {
    text += std::to_string(pairs[k].first) + " " + std::to_string(pairs[k].second) + " " +
            std::to_string(cost(random)) + " " + std::to_string(cost(random)) + "\r\n";
  }
  return text;
}

// The sizes where a drawing of every pair had dot run for hours or drew a
// hairball: README's command draws their merges, and --dot=all every pair.
TEST(ExplainBinary, LargeNetworksDrawnInTime) {
  std::mt19937 random(16);
  const struct { int nodes, lines; } sizes[] = {{100, 4950}, {40, 265}};
  for (const auto& size : sizes) {
    TempDir dir;
    writeFile(dir.file(kInput), randomNetwork(random, size.nodes, size.lines));
    const std::string name = std::to_string(size.nodes) + " nodes";
    const auto json = nlohmann::json::parse(run(dir, {kExplain, "--json"}).output);
    size_t merges = 0, free = 0;
    for (const auto& pair : json["selected"]) {
      merges += pair["merged"].get<bool>();
      free += pair["free"].get<bool>();
    }
    EXPECT_EQ(svgEdges(expectDotTakes(dir, name)), merges) << name;
    EXPECT_EQ(svgEdges(expectDotTakes(dir, name, "--dot=all")), size.lines + free) << name;
  }
}

// A path is text in the drawing: the SVG stays well-formed XML whatever the
// name holds.
TEST(ExplainBinary, AnyPathMakesWellFormedSvg) {
  TempDir dir;
  const std::string name = "a<b>&\"c'\x01\xE9.in";
  writeFile(dir.path() + "/" + name, kThreeNodes);
  const Outcome drawing = run(dir, {kExplain, "--dot", name});
  ASSERT_EQ(drawing.status, 0);
  writeFile(dir.file("g.dot"), drawing.output);
  const ShellOutcome svg =
      shell(dir,
            "dot -Tsvg g.dot > g.svg && "
            "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' g.svg");
  EXPECT_EQ(svg.status, 0) << svg.errors;
  EXPECT_EQ(svg.errors, "");
}

TEST(ExplainBinary, CommandLine) {
  const struct {
    const char* name;
    std::string arguments;
    int status;
    std::string outputStart;  // what standard output starts with
    std::string errorsStart;  // what standard error starts with: what was wrong
  } cases[] = {
      {"unknown option", "--bogus", 64, "", "pexolin-explain: unknown option --bogus\nusage:"},
      {"two outputs", "--json --dot", 64, "", "pexolin-explain: --json and --dot exclude"},
      {"two drawings", "--dot a b", 64, "",
       "pexolin-explain: --dot draws one FILE, not 2 (a, b)\n"},
      {"standard input twice", "- -", 64, "", "pexolin-explain: - (standard input) can be read"},
      {"a colour of something else", "--color=sometimes", 64, "",
       "pexolin-explain: --color takes auto, always or never, not \"sometimes\""},
      {"stop without a location", "--stop 201", 64, "", "pexolin-explain: --stop: \"201\" is no"},
      {"stop with a bad number", "--stop 2x1 0001:000C", 64, "",
       "pexolin-explain: --stop: \"2x1 0001:000C\" is no stop"},
      {"stop without anything", "--stop", 64, "", "pexolin-explain: --stop takes a number"},
      {"a drawing of something else", "--dot=merges", 64, "",
       "pexolin-explain: --dot takes no value but all, not \"merges\""},
      {"stop at no location", "--stop 201 0009:0001", 64, "", "pexolin-explain: pexolin has no"},
      {"stop", "--stop 201 0001:000C", 0, "Runtime error 201 at 0001:000C.\n", ""},
      {"help", "--help", 0, "usage: pexolin-explain", ""},
      {"short help", "-h", 0, "usage: pexolin-explain", ""},
      {"version", "--version", 0, "pexolin-explain 1.0\n", ""},
      {"missing default file", "", 2,
       "Runtime error 002 at 0001:0001.\n8-pexo~1.in:1:1: error: Opening the input file failed: "
       "the file does not exist",
       ""},
      {"missing named file", "nothing.in", 2,
       "Runtime error 002 at 0001:0001.\nnothing.in:1:1: error: Opening the input file", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ShellOutcome outcome = shell(dir, "'" + kExplain + "' " + c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.output.substr(0, c.outputStart.size()), c.outputStart) << c.name;
    EXPECT_EQ(outcome.errors.substr(0, c.errorsStart.size()), c.errorsStart) << c.name;
    if (c.status == 64) {
      EXPECT_EQ(outcome.output, "") << c.name;
    }
  }
  // A full disk, in a subshell of its own: shell() sends standard output
  // elsewhere. An output lost is an error, whatever the run's outcome.
  TempDir dir;
  for (const std::string arguments : {"--stop 201 0001:000C", "missing.in", "--json missing.in"}) {
    const ShellOutcome full = shell(dir, "('" + kExplain + "' " + arguments + " > /dev/full)");
    EXPECT_EQ(full.status, 74) << arguments;
    EXPECT_EQ(full.errors,
              "pexolin-explain: cannot write standard output: No space left on device\n")
        << arguments;
  }
}

// A name or an argument is shown as the batch shows it: a line end in a
// name cannot forge a diagnostic line, and no control byte reaches the
// terminal, in the diagnostics, the headers, the summaries and the usage.
TEST(ExplainBinary, OddNamesAndArgumentsAreShownQuoted) {
  TempDir dir;
  const std::string forged = "x\nz.in:9:9: error: forged";
  const std::string escape = "\x1b]0;owned\x07.in";
  for (const std::string& name : {forged, escape})
    writeFile(dir.file(name.c_str()), "3 1\r\n1 2 x 5\r\n");
  // Standard error joins standard output, so that the usage is read too.
  const auto both = [] { dup2(STDOUT_FILENO, STDERR_FILENO); };
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string shown;  // must appear in the output
  } cases[] = {
      {"a forged diagnostic", {forged}, "\"x\\nz.in:9:9: error: forged\":2:5: error:"},
      {"its summary", {forged}, "\n\"x\\nz.in:9:9: error: forged\": 1 error, 0 warnings\n"},
      {"ESC in a diagnostic", {escape}, "\"\\x1B]0;owned\\x07.in\":2:5: error:"},
      {"the headers", {forged, escape}, "==> \"\\x1B]0;owned\\x07.in\" <==\n"},
      {"a missing file", {"gone\x1b[2J.in"}, "\"gone\\x1B[2J.in\":1:1: error: Opening"},
      {"an unknown option", {"--\x1b[2J"}, "unknown option \"--\\x1B[2J\"\n"},
      {"a colour", {"--color=\x1b[2J"}, "not \"\\x1B[2J\"\n"},
      {"a drawing", {"--dot=\x1b[2J"}, "not \"\\x1B[2J\"\n"},
      {"two drawings", {"--dot", forged, escape}, "(\"x\\nz.in:9:9: error: forged\", \"\\x1B"},
      {"a stop", {"--stop", "201\x1b[2J", "0001:000C"}, "\"201\\x1B[2J 0001:000C\" is no stop"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kExplain};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = run(dir, argv, both);
    EXPECT_NE(outcome.output.find(c.shown), std::string::npos) << c.name << ":\n" << outcome.output;
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << c.name;
    EXPECT_EQ(outcome.output.find("\nz.in:"), std::string::npos) << c.name;
  }
}

// Several files are explained in the order given, each under its name, with
// one summary at the end; the status is the highest of the files'.
TEST(ExplainBinary, SeveralFilesAsACompilerTakesThem) {
  TempDir dir;
  writeFile(dir.file("a.in"), kThreeNodes);
  writeFile(dir.file("lf.in"), "3 2\n1 2 9 5\n2 3 2 5\n");
  writeFile(dir.file("typo.in"), "3 1\r\n1 2 x 5\r\n");
  const ShellOutcome text = shell(dir, "'" + kExplain + "' a.in lf.in typo.in missing.in");
  EXPECT_EQ(text.status, 201) << text.errors;
  const std::string order[] = {"==> a.in <==\nAnswer: 7\n",
                               "\n==> lf.in <==\nlf.in:1:4: warning:",
                               "Runtime error 201 at 0001:000C.\n",
                               "\n==> typo.in <==\nRuntime error 106 at 0001:000B.\ntypo.in:2:5:",
                               "\n==> missing.in <==\nRuntime error 002 at 0001:0001.\n",
                               "\n4 files: 3 errors, 1 warning\n"};
  size_t at = 0;
  for (const std::string& part : order) {
    const size_t found = text.output.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\nin:\n" << text.output;
    if (found != std::string::npos) at = found + part.size();
  }
  EXPECT_EQ(at, text.output.size()) << text.output;
  // One file keeps its report as it was, with a summary of its own.
  const ShellOutcome one = shell(dir, "'" + kExplain + "' lf.in");
  EXPECT_EQ(one.status, 201);
  EXPECT_EQ(one.output.rfind("lf.in:1:4: warning:", 0), 0u) << one.output;
  EXPECT_TRUE(
      one.output.ends_with("Mend what the warning above says first.\n\n"
                           "lf.in: 1 error, 1 warning\n"))
      << one.output;
  // JSON lines: one object per file, in order; no summary.
  const ShellOutcome json = shell(dir, "'" + kExplain + "' --json typo.in a.in lf.in");
  EXPECT_EQ(json.status, 201);
  std::istringstream lines(json.output);
  std::vector<std::string> files;
  for (std::string line; std::getline(lines, line);) {
    files.push_back(nlohmann::json::parse(line)["file"]);
  }
  EXPECT_EQ(files, (std::vector<std::string>{"typo.in", "a.in", "lf.in"})) << json.output;
  // One quickfix list for all the files: vim jumps to each file's faults.
  writeFile(dir.file("report.txt"), text.output);
  const ShellOutcome vim =
      shell(dir,
            "vim -es -u NONE -i NONE -c 'cgetfile report.txt' -c 'call writefile(map(filter("
            "getqflist(), \"v:val.valid\"), \"bufname(v:val.bufnr) . \\\" \\\" . v:val.lnum\"), "
            "\"qf.txt\")' -c 'qa!'");
  ASSERT_EQ(vim.status, 0) << vim.errors;
  // The missing file's error too, at the start of the file.
  EXPECT_EQ(readFile(dir.file("qf.txt")), "lf.in 1\nlf.in 3\ntypo.in 2\nmissing.in 1\n");
  // An answer after a stop leaves the status the stop's.
  EXPECT_EQ(shell(dir, "'" + kExplain + "' typo.in a.in").status, 106);
  EXPECT_EQ(shell(dir, "'" + kExplain + "' a.in a.in").status, 0);
}

// "-" is standard input, named <stdin>; a pipe can be read only once, and
// the warning says so.
TEST(ExplainBinary, DashReadsStandardInput) {
  TempDir dir;
  writeFile(dir.file("a.in"), kThreeNodes);
  writeFile(dir.file("lf.in"), "3 2\n1 2 9 5\n2 3 2 5\n");
  // A pipe is read to its end and explained as the file it carried, a
  // redirected file the same; each with its own stop or answer.
  const struct {
    const char* name;
    std::string command;  // its standard output is the explanation's
    int status;
    std::string found;
  } cases[] = {
      {"a pipe", "cat a.in | '" + kExplain + "' --json -", 0, "\"answer\":\"7\""},
      {"a redirected file", "'" + kExplain + "' --json - < a.in", 0, "\"warnings\":[]"},
      {"a pipe after a file", "cat a.in | '" + kExplain + "' --json a.in -", 0,
       "\"file\":\"<stdin>\",\"status\":0,\"answer\":\"7\""},
      {"a stop", "printf '3 1\\r\\n1 2 x 5\\r\\n' | '" + kExplain + "' -", 106,
       "\n<stdin>:2:5: error: "},
      {"nothing", "'" + kExplain + "' - < /dev/null", 0, "Answer: NU"},
      // A mend names no file "<stdin>": it takes the bytes from the pipe.
      {"LF line ends", "cat lf.in | '" + kExplain + "' -", 201,
       "Save the input with CR LF line ends: ... | sed 's/\\r*$/\\r/' > fixed.in"},
      {"a byte-order mark", "printf '\\357\\273\\2772 0\\r\\n' | '" + kExplain + "' -", 106,
       "Remove it: ... | sed '1s/^\\xEF\\xBB\\xBF//' > fixed.in"},
  };
  for (const auto& c : cases) {
    const ShellOutcome outcome = shell(dir, c.command);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    EXPECT_NE(outcome.output.find(c.found), std::string::npos) << c.name << ": " << outcome.output;
    EXPECT_EQ(outcome.output.find("'<stdin>'"), std::string::npos) << c.name;
    EXPECT_EQ(outcome.output.find("not-read-twice"), std::string::npos) << c.name;
  }
  // The mend it gives is a command that works: run on the input, it gives a
  // file with no warning.
  const ShellOutcome mended =
      shell(dir, "cat lf.in | sed 's/\\r*$/\\r/' > fixed.in && '" + kExplain + "' --json fixed.in");
  EXPECT_NE(mended.output.find("\"warnings\":[]"), std::string::npos) << mended.output;
  // More than the most it takes is an error of its own, and the files after
  // it are still explained.
  const ShellOutcome large =
      shell(dir, "head -c 268435457 /dev/zero | '" + kExplain + "' --json - a.in");
  EXPECT_EQ(large.status, 65);
  EXPECT_EQ(large.errors,
            "pexolin-explain: standard input holds more than 256 MiB, the most - reads: give "
            "the file's path instead\n");
  EXPECT_NE(large.output.find("\"file\":\"a.in\""), std::string::npos) << large.output;
  // As much as that is taken: zero bytes are blanks, so no node at all.
  const ShellOutcome most = shell(dir, "head -c 268435456 /dev/zero | '" + kExplain + "' --json -");
  EXPECT_EQ(most.errors, "");
  EXPECT_NE(most.output.find("\"answer\":\"NU\""), std::string::npos) << most.output.substr(0, 300);
}

// A file that repeats one pair on every line: the text shows ten of those
// warnings and counts the rest; --all-warnings and the JSON show them all.
TEST(ExplainBinary, WarningsOfOneKindAreCappedAtTen) {
  TempDir dir;
  std::string input = "3 40\r\n";
  for (int i = 0; i < 40; ++i) input += "1 2 1 1\r\n";
  writeFile(dir.file("rep.in"), input);
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const auto json = nlohmann::json::parse(run(dir, {kExplain, "--json", "rep.in"}).output);
  const size_t all = json["warningCounts"]["repeated-pair"];
  ASSERT_GT(all, 10u);
  const std::string capped = run(dir, {kExplain, "rep.in"}).output;
  EXPECT_EQ(count(capped, "[repeated-pair]"), 10u);
  EXPECT_NE(capped.find("rep.in: and " + std::to_string(all - 10) +
                        " more repeated-pair warnings (--all-warnings lists them)\n"),
            std::string::npos)
      << capped;
  // The summary counts every warning, shown or not.
  EXPECT_TRUE(capped.ends_with(", " + std::to_string(json["warnings"].size()) + " warnings\n"))
      << capped;
  const std::string whole = run(dir, {kExplain, "--all-warnings", "rep.in"}).output;
  EXPECT_EQ(count(whole, "[repeated-pair]"), all);
}

// Colour as gcc gives it: on a terminal (a pseudo terminal here) unless
// NO_COLOR or a dumb TERM says otherwise, always or never when asked.
TEST(ExplainBinary, ColourOnATerminal) {
  TempDir dir;
  writeFile(dir.file("typo.in"), "3 1\r\n1 2 x 5\r\n");
  const std::string red = "\x1b[1;31merror:";
  const std::string explain = "'" + kExplain + "' ";
  const struct {
    const char* name;
    std::string command;
    bool coloured;
  } cases[] = {
      {"a terminal", "TERM=xterm " + explain + "typo.in", true},
      {"a terminal, NO_COLOR", "TERM=xterm NO_COLOR=1 " + explain + "typo.in", false},
      {"a terminal, NO_COLOR empty", "TERM=xterm NO_COLOR= " + explain + "typo.in", true},
      {"a terminal, a dumb one", "TERM=dumb " + explain + "typo.in", false},
      {"a terminal, never", "TERM=xterm " + explain + "--color=never typo.in", false},
      {"a pipe", "TERM=xterm " + explain + "typo.in | cat", false},
      {"a pipe, always", explain + "--color=always typo.in | cat", true},
      {"a pipe, --color", explain + "--color typo.in | cat", true},
  };
  for (const auto& c : cases) {
    const TerminalRun run = runOnTerminal(dir.path(), c.command, true);
    // A pipe's status is cat's.
    EXPECT_EQ(run.status, c.command.ends_with("| cat") ? 0 : 106) << c.name;
    EXPECT_NE(run.terminal.find("typo.in:2:5:"), std::string::npos) << c.name << run.terminal;
    EXPECT_EQ(run.terminal.find(red) != std::string::npos, c.coloured)
        << c.name << ": " << run.terminal;
  }
}

// A break ends explain by the break, even while it waits for its input (a
// FIFO that is open but never written to), so that Ctrl-C ends a shell loop
// around it too.
TEST(ExplainBinary, CtrlCEndsAShellLoop) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("f").c_str(), 0600), 0);
  int writer = -1;
  const TerminalRun run = breakOnTerminal(
      dir.path(), "for i in 1 2; do '" + kExplain + "' f; echo \"run $i ended\"; done",
      [&](const std::string&) {
        if (writer < 0) writer = openOnceRead(dir.file("f"));
        return writer >= 0;
      });
  close(writer);
  EXPECT_EQ(run.status, 128 + SIGINT) << run.terminal;
  EXPECT_EQ(run.terminal.find("ended"), std::string::npos) << run.terminal;
  EXPECT_EQ(run.terminal.find("Runtime error"), std::string::npos) << run.terminal;
}

// Input that can be read only once, as pexolin would be given it: the load
// reads it, and the second reading finds nothing.
TEST(ExplainBinary, APipeIsReadAsPexolinReadsIt) {
  TempDir dir;
  const struct {
    const char* name;
    const char* options;
    const char* input;
    int status;
    std::string expected;  // found in standard output
  } cases[] = {
      {"a stop, as text", "", "0 1\\r\\n300", 201, "Runtime error 201 at 0001:0007.\n"},
      {"a stop, as JSON", "--json", "0 1\\r\\n300", 201,
       "\"message\":\"Runtime error 201 at 0001:0007.\""},
      {"a stop, drawn", "--dot", "0 1\\r\\n300", 201, "Runtime error 201 at 0001:0007."},
      {"an answer, as text", "", "3 2\\r\\n1 2 9 5\\r\\n2 3 2 5\\r\\n", 0,
       "could not be read twice"},
      {"an answer, as JSON", "--json", "3 2\\r\\n1 2 9 5\\r\\n2 3 2 5\\r\\n", 0,
       "\"kind\":\"not-read-twice\""},
  };
  for (const auto& c : cases) {
    const ShellOutcome outcome = shell(dir, std::string("printf '") + c.input + "' | '" + kExplain +
                                                "' " + c.options + " /dev/stdin");
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    EXPECT_NE(outcome.output.find(c.expected), std::string::npos)
        << c.name << ": " << outcome.output;
    // The file is not empty: no warning may say so.
    EXPECT_EQ(outcome.output.find("empty file"), std::string::npos) << c.name;
    EXPECT_EQ(outcome.errors, "") << c.name;
  }
  // A FIFO, written by another process while explain reads it.
  const ShellOutcome fifo =
      shell(dir, "mkfifo f && (printf '0 1\\r\\n300' > f &) && '" + kExplain + "' --json f");
  EXPECT_EQ(fifo.status, 201) << fifo.errors;
  EXPECT_NE(fifo.output.find("\"token\":\"300\""), std::string::npos) << fifo.output;
}

TEST(ExplainBinary, AReadErrorStopsAsInPexolin) {
  TempDir dir;
  // Reading a process's own memory from offset 0 fails with EIO.
  for (const char* options : {"", "--json", "--dot"}) {
    const ShellOutcome outcome = shell(dir, "'" + kExplain + "' " + options + " /proc/self/mem");
    EXPECT_EQ(outcome.status, 162) << options;
    EXPECT_NE(outcome.output.find("Runtime error 162 at 0001:0004."), std::string::npos)
        << options << ": " << outcome.output;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// pexolin answers a file of 100 MB in a few kilobytes; so must explain,
// whatever the file's size.
TEST(ExplainBinary, AHugeFileIsExplainedInBoundedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  // Up to 256 MiB a file is kept whole; past that it is still explained, its
  // places counted to the end, with a note that no line is shown there.
  const struct {
    uint64_t size;
    bool note;
  } cases[] = {{100000000, false}, {300000000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    // In a subshell: shell() sends standard output elsewhere.
    const ShellOutcome made =
        shell(dir, "(head -c " + std::to_string(c.size) + " /dev/zero | tr '\\0' '\\r' > cr.in)");
    ASSERT_EQ(made.status, 0) << made.errors;
    ASSERT_EQ(std::filesystem::file_size(dir.file("cr.in")), c.size);
    const ShellOutcome outcome = shell(dir, "ulimit -v 1000000 && '" + kExplain + "' cr.in");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.output.find("\nAnswer: NU\n"), std::string::npos)
        << outcome.output.substr(0, 300);
    EXPECT_NE(outcome.output.find("after line " + std::to_string(c.size)), std::string::npos)
        << outcome.output.substr(0, 300);
    EXPECT_EQ(
        outcome.output.find("cr.in: note: the file is longer than 256 MiB") != std::string::npos,
        c.note)
        << outcome.output;
    EXPECT_EQ(outcome.errors, "");
  }
}

// Editors and CI read diagnostics as compilers print them: vim's quickfix
// list, with its default errorformat, gets one entry for each diagnostic, at
// the line and column the JSON output gives (1:1 for one of the whole file).
TEST(ExplainBinary, DiagnosticsLoadIntoVimsQuickfixList) {
  TempDir dir;
  ASSERT_EQ(shell(dir, "command -v vim").status, 0) << "vim (Debian's vim-nox) is needed";
  const std::string files[] = {
      // A hexadecimal cost, a short line naming one node twice, and a stop
      // at the end of the file.
      "3 3\r\n1 2 $9 5\r\n2 2 2\r\n1 3 4 4\r\n",
      "3 2\n1 2 9 5\n2 3 2 5\n",
      "3 1\r\n1 2 3 4\r\n2 3 1 1\r\n1 3 $1 -1\r\n",
      "3 1\r\n1 2 x 5\r\n",
      "3 1\r\n1 2 99999999999 5\r\n",
      "2 2\r\n1 3 0 0\r\n3 1 5 5\r\n",
      "3 1\r\n1 2 0000000000000000000000000000000000000017 5\r\n",
      "3 2\r\n1 2 9 5\r\n\x1a",
      "3 4\r\n1 2 x 5\r\n2 3 2 5\r\n0 3 1 1\r\n1 2 40000 y\r\n",
  };
  for (const std::string& input : files) {
    writeFile(dir.file("net.in"), input);
    writeFile(dir.file("report.txt"), run(dir, {kExplain, "net.in"}).output);
    const auto json = nlohmann::json::parse(run(dir, {kExplain, "--json", "net.in"}).output);
    std::set<std::pair<int, int>> expected;
    // Every diagnostic: one of the whole file stands at its start.
    size_t placed = 0;
    const auto placeOf = [](const nlohmann::json& item) {
      if (!item["line"].is_number()) return std::pair(1, 1);
      return std::pair(item["line"].get<int>(), item["column"].get<int>());
    };
    if (json["stop"].is_object()) {
      expected.insert(placeOf(json["stop"]));
      ++placed;
    }
    for (const auto& f : json["otherFaults"]) {
      expected.insert({f["line"].get<int>(), f["column"].get<int>()});
      ++placed;
    }
    for (const auto& w : json["warnings"]) {
      expected.insert(placeOf(w));
      ++placed;
    }
    const ShellOutcome vim =
        shell(dir,
              "vim -es -u NONE -i NONE -c 'cgetfile report.txt' -c 'call writefile(map(filter("
              "getqflist(), \"v:val.valid\"), \"v:val.lnum . \\\" \\\" . v:val.col\"), "
              "\"qf.txt\")' -c 'qa!'");
    ASSERT_EQ(vim.status, 0) << vim.errors;
    std::set<std::pair<int, int>> found;
    size_t entries = 0;
    std::istringstream lines(readFile(dir.file("qf.txt")).value_or(""));
    for (int line, column; lines >> line >> column; ++entries) found.insert({line, column});
    EXPECT_EQ(found, expected) << input << readFile(dir.file("report.txt")).value_or("");
    EXPECT_EQ(entries, placed) << input;
  }
}

// The fix a warning suggests, run as given, mends the file: explain then
// finds the answer of the network the user meant.
TEST(ExplainBinary, TheSuggestedFixesWork) {
  const std::string network = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n";
  const auto utf16 = [&](bool bigEndian, bool mark, bool lf) {
    std::string text = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : network) {
      if (lf && c == '\r') continue;
      text += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return text;
  };
  std::string lf = network;
  std::erase(lf, '\r');
  const struct {
    const char* name;
    std::string input;
    const char* kind;
  } cases[] = {
      {"LF line ends", lf, "lf-line-ends"},
      {"a byte-order mark", "\xEF\xBB\xBF" + network, "byte-order-mark"},
      {"UTF-16 with its mark and LF", utf16(false, true, true), "utf-16"},
      {"UTF-16 big-endian, CR LF", utf16(true, false, false), "utf-16"},
      {"a Ctrl-Z",
       "3 2\r\n1 2 9 5\r\n\x1A"
       "2 3 2 5\r\n",
       "end-mark"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("my net.in"), c.input);
    const auto json = nlohmann::json::parse(run(dir, {kExplain, "--json", "my net.in"}).output);
    std::string command;
    for (const auto& w : json["warnings"]) {
      if (w["kind"] != c.kind) continue;
      const std::string message = w["message"];
      const size_t colon = message.rfind(": ");
      command = message.substr(colon + 2);
      command = command.substr(0, command.find(" (or "));
    }
    ASSERT_FALSE(command.empty()) << c.name;
    const ShellOutcome fixed = shell(dir, "(" + command + ")");
    ASSERT_EQ(fixed.status, 0) << c.name << ": " << command << ": " << fixed.errors;
    const std::string mended =
        std::filesystem::exists(dir.file("fixed.in")) ? "fixed.in" : "my net.in";
    const Outcome outcome = run(dir, {kExplain, mended});
    EXPECT_EQ(outcome.output.rfind("Answer: 7\n", 0), 0u) << c.name << ": " << command << "\n"
                                                          << outcome.output;
  }
}

TEST(ExplainBinary, LeavesEveryFileAsItWas) {
  TempDir dir;
  writeFile(dir.file(kInput), kThreeNodes);
  writeFile(dir.file(kResult), kEarlier);
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string() + " " +
                      std::to_string(entry.last_write_time().time_since_epoch().count()));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  const std::vector<std::vector<std::string>> runs = {
      {kExplain}, {kExplain, "--json", kInput}, {kExplain, "--dot", dir.file(kInput)}};
  for (const auto& argv : runs) EXPECT_EQ(run(dir, argv).status, 0) << argv.back();
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(readFile(dir.file(kResult)), kEarlier);
}

// Every option is told of in --help, in the manual page and in the guide.
TEST(ExplainBinary, EveryOptionIsDocumented) {
  TempDir dir;
  const std::string help = shell(dir, "'" + kExplain + "' --help").output;
  const std::string manual = readFile(PEXOLIN_DOC "/pexolin-explain.1").value_or("");
  const std::string guide = readFile(PEXOLIN_DOC "/explain.md").value_or("");
  for (const std::string option :
       {"--json", "--dot", "--all-warnings", "--color", "--stop", "--lsp", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    std::string escaped;  // as roff writes a dash
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(escaped), std::string::npos) << option;
    EXPECT_NE(guide.find(option), std::string::npos) << option;
  }
  // Standard input, several files, the summary.
  for (const std::string said : {"FILE...", "<stdin>", "summary"}) {
    EXPECT_NE(help.find(said), std::string::npos) << said;
  }
}

// The tag lines of a manual page section's .TP items, without roff's fonts,
// quotes, escaped dashes and spaces: ".BR \-\-color [ =\fIWHEN\fR ]" is
// "--color[=WHEN]".
std::vector<std::string> manualTags(const std::string& page, const std::string& section) {
  std::vector<std::string> lines;
  std::istringstream text(page);
  bool in = false;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with(".SH ")) {
      in = line == ".SH " + section;
    } else if (in) {
      lines.push_back(line);
    }
  }
  std::vector<std::string> tags;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    std::string tag = std::regex_replace(lines[i + 1], std::regex(R"(^\.(BR|BI|IR|B|I) )"), "");
    tag = std::regex_replace(tag, std::regex(R"(\\-)"), "-");
    tags.push_back(std::regex_replace(tag, std::regex(R"(\\f[BIRP]|[" ])"), ""));
  }
  return tags;
}

// --help is made from the program's option table and its exit statuses:
// the manual page lists the same, in the same order.
TEST(ExplainBinary, TheManualPageListsTheOptionsAndStatusesOfHelp) {
  TempDir dir;
  const std::string help = shell(dir, "'" + kExplain + "' --help").output;
  std::vector<std::string> options, statuses;
  std::istringstream lines(help);
  bool inStatuses = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Exit status:") inStatuses = true;
    if (!line.starts_with("  ") || line[2] == ' ') continue;
    std::string tag = line.substr(2, line.find("  ", 2) - 2);
    std::erase(tag, ' ');
    (inStatuses ? statuses : options).push_back(tag);
  }
  const std::string manual = readFile(PEXOLIN_DOC "/pexolin-explain.1").value_or("");
  EXPECT_EQ(manualTags(manual, "OPTIONS"), options);
  EXPECT_EQ(manualTags(manual, "EXIT STATUS"), statuses);
  EXPECT_GE(options.size(), 7u) << help;
  EXPECT_GE(statuses.size(), 4u) << help;
}

}  // namespace
}  // namespace pexolin
