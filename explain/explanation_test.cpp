#include "explain/explanation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "explain/json_report.h"
#include "explain/warnings.h"
#include "network/input_file.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"
#include "testing/random_inputs.h"
#include "testing/stop_trap.h"

namespace pexolin {
namespace {

std::string repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// Serves the input with one content on the first open and another on every
// later one, as a file edited between pexolin's two readings would.
// `first` (or no file at all), and `later` from the second opening on.
MemoryFileSystem changingInput(const std::optional<std::string>& first,
                               const std::optional<std::string>& later) {
  MemoryFileSystem files;
  if (first) files.files[kInputFileName] = *first;
  if (later) files.laterContents[kInputFileName] = {*later};
  return files;
}

const std::string kOneLine = "3 1\r\n1 2 9 5\r\n";
const std::string kDigits40(40, '7');

// One case for every check that the input can make fail, in either reading:
// the stop, and the line, column and bytes of the token at fault.
struct StopCase {
  const char* name;
  std::optional<std::string> input;  // nothing: no input file
  std::optional<std::string> later;  // the contents of the second reading
  Stopped stop;
  std::optional<TextPosition> position;  // nothing: no token at fault
  std::string token;
};
const StopCase kStopCases[] = {
    {"missing file", std::nullopt, std::nullopt, {2, Site::LoadOpen}, std::nullopt, ""},
    {"node count above 16 bits",
     "70000 0\r\n",
     std::nullopt,
     {201, Site::LoadNodeCount},
     TextPosition{1, 1},
     "70000"},
    {"edge count below 0",
     "3 -1\r\n",
     std::nullopt,
     {201, Site::LoadEdgeCount},
     TextPosition{1, 3},
     "-1"},
    {"bad token in the header",
     "3  x1\r\n",
     std::nullopt,
     {106, Site::LoadHeader},
     TextPosition{1, 4},
     "x1"},
    {"edge count above 32767",
     "3 40000\r\n",
     std::nullopt,
     {201, Site::LoadEdgeBound},
     TextPosition{1, 3},
     "40000"},
    {"edge count above 5000",
     "2 5001\r\n" + repeated("1 2 0 0\r\n", 5000),
     std::nullopt,
     {201, Site::LoadSlot},
     TextPosition{1, 3},
     "5001"},
    {"first node 300",
     "3 1\r\n300 1 0 0\r\n",
     std::nullopt,
     {201, Site::LoadFrom},
     TextPosition{2, 1},
     "300"},
    {"second node -1",
     "3 1\r\n1 -1 0 0\r\n",
     std::nullopt,
     {201, Site::LoadTo},
     TextPosition{2, 3},
     "-1"},
    {"selected cost beyond 16 bits",
     "3 1\r\n1 2 40000 0\r\n",
     std::nullopt,
     {201, Site::LoadSelectedCost},
     TextPosition{2, 5},
     "40000"},
    {"unselected cost in hexadecimal, beyond 16 bits",
     "3 1\r\n1 2 0 $FFFFF\r\n",
     std::nullopt,
     {201, Site::LoadUnselectedCost},
     TextPosition{2, 7},
     "$FFFFF"},
    {"bad token in an edge line",
     "3 1\r\n1 2 x 5\r\n",
     std::nullopt,
     {106, Site::LoadEdgeLine},
     TextPosition{2, 5},
     "x"},
    {"bad token at the very end",
     "3 1\r\n1 2 3 4x",
     std::nullopt,
     {106, Site::LoadEdgeLine},
     TextPosition{2, 7},
     "4x"},
    {"40 digits cut after 32",
     "3 1\r\n" + kDigits40 + " 2 0 0\r\n",
     std::nullopt,
     {106, Site::LoadEdgeLine},
     TextPosition{2, 1},
     kDigits40.substr(0, 32)},
    {"first node 0, after the line",
     "3 1\r\n0 1 0 0\r\n",
     std::nullopt,
     {201, Site::LoadMarkFrom},
     TextPosition{2, 1},
     "0"},
    {"second node 150, after the line",
     "3 1\r\n1 150 0 0\r\n",
     std::nullopt,
     {201, Site::LoadMarkTo},
     TextPosition{2, 3},
     "150"},
    // Nothing was left to read: the token is empty, at the end of the file,
    // which is the end of its last line.
    {"LF line ends",
     "2 1\n1 2 3 4\n",
     std::nullopt,
     {201, Site::LoadMarkFrom},
     TextPosition{2, 8},
     ""},
    {"a missing edge line",
     "3 2\r\n1 2 9 5\r\n",
     std::nullopt,
     {201, Site::LoadMarkFrom},
     TextPosition{2, 8},
     ""},
    {"end-of-file mark",
     "3 1\r\n\x1A"
     "1 2 9 5\r\n",
     std::nullopt,
     {201, Site::LoadMarkFrom},
     TextPosition{2, 1},
     ""},
    {"node count above 32767",
     "40000 0\r\n",
     std::nullopt,
     {201, Site::LoadNodeBound},
     TextPosition{1, 1},
     "40000"},
    {"node count 101",
     "101 0\r\n",
     std::nullopt,
     {201, Site::CompletionNode},
     TextPosition{1, 1},
     "101"},
    {"free pairs beyond the table",
     "100 51\r\n" + repeated("1 1 0 0\r\n", 51),
     std::nullopt,
     {201, Site::CompletionSlot},
     std::nullopt,
     ""},
    // The second reading, of a file changed since the first.
    {"node count read again",
     kOneLine,
     "70000 1\r\n1 2 9 5\r\n",
     {201, Site::ChargeNodeCount},
     TextPosition{1, 1},
     "70000"},
    {"edge count read again",
     kOneLine,
     "3 70000\r\n",
     {201, Site::ChargeEdgeCount},
     TextPosition{1, 3},
     "70000"},
    {"bad header token read again",
     kOneLine,
     "3 y\r\n",
     {106, Site::ChargeHeader},
     TextPosition{1, 3},
     "y"},
    {"first node read again",
     kOneLine,
     "3 1\r\n70000 2 9 5\r\n",
     {201, Site::ChargeFrom},
     TextPosition{2, 1},
     "70000"},
    {"second node read again",
     kOneLine,
     "3 1\r\n1 -2 9 5\r\n",
     {201, Site::ChargeTo},
     TextPosition{2, 3},
     "-2"},
    {"selected cost read again",
     kOneLine,
     "3 1\r\n1 2 40000 5\r\n",
     {201, Site::ChargeSelectedCost},
     TextPosition{2, 5},
     "40000"},
    {"unselected cost read again",
     kOneLine,
     "3 1\r\n1 2 9 -40000\r\n",
     {201, Site::ChargeUnselectedCost},
     TextPosition{2, 7},
     "-40000"},
    {"bad edge token read again",
     kOneLine,
     "3 1\r\n1 2 9 z\r\n",
     {106, Site::ChargeEdgeLine},
     TextPosition{2, 7},
     "z"},
    {"second node 0 read again",
     kOneLine,
     "3 1\r\n1 0 9 5\r\n",
     {201, Site::ChargePairTo},
     TextPosition{2, 3},
     "0"},
    {"first node 300 read again",
     kOneLine,
     "3 1\r\n300 2 9 5\r\n",
     {201, Site::ChargePairFrom},
     TextPosition{2, 1},
     "300"},
};

TEST(Explanation, EveryInputStopNamesItsToken) {
  for (const StopCase& c : kStopCases) {
    MemoryFileSystem files = changingInput(c.input, c.later);
    // Positions refer to the bytes the failing reading saw.
    const std::string bytes = c.later ? *c.later : c.input.value_or("");
    const Explanation x = explain(files, "in");
    ASSERT_TRUE(x.stop) << c.name;
    EXPECT_EQ(x.stop->stop, c.stop) << c.name;
    EXPECT_EQ(x.outcome.exitStatus(), c.stop.number) << c.name;
    ASSERT_NE(x.stop->text, nullptr) << c.name;
    EXPECT_FALSE(x.stop->words.empty()) << c.name;
    EXPECT_EQ(x.stop->token.has_value(), c.position.has_value()) << c.name;
    if (!x.stop->token || !c.position) continue;
    EXPECT_EQ(x.stop->position, *c.position) << c.name;
    EXPECT_EQ(bytes.substr(x.stop->token->offset, x.stop->token->length), c.token) << c.name;
    if (c.stop.number == 201) {
      EXPECT_NE(x.stop->words.find("it is " + std::to_string(x.stop->token->value) + "."),
                std::string::npos)
          << c.name << ": " << x.stop->words;
    }
  }
}

Explanation explainText(const std::string& input) {
  MemoryFileSystem files = changingInput(input, std::nullopt);
  return explain(files, "in");
}

// The stop's token comes with its line as the file holds it, the line at
// the very end of the file too, and a token in a long line with the bytes
// just before it.
TEST(Explanation, TheStopsTokenComesWithItsLine) {
  const std::string longLine = "1 2 " + std::string(60, ' ') + "x 5";
  const struct {
    std::string input;
    std::string bytes;
    uint32_t caret;
    bool lead;
  } cases[] = {
      {"3 1\r\n1 2 x 5\r\n", "1 2 x 5", 4, false},
      {"3 2\r\n1 2 9 5\r\n2", "2", 1, false},  // no number left at the end
      {"3 1\r\n" + longLine + "\r\n", longLine.substr(24), 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Explanation x = explainText(c.input);
    ASSERT_TRUE(x.stop && x.stop->token && x.stop->token->excerpt);
    const Excerpt& e = *x.stop->token->excerpt;
    EXPECT_EQ(e.bytes, c.bytes);
    EXPECT_EQ(e.caret, c.caret);
    EXPECT_EQ(e.lead, c.lead);
  }
}

// Validates every line of `lines` against doc/pexolin-explain.schema.json
// with python3-jsonschema; returns its verdict, "valid N" when all are.
std::string validated(const std::string& lines) {
  char path[] = "/tmp/pexolin-json-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "no temporary file";
  const bool written = write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  close(fd);
  const std::string command =
      std::string(
          "python3 -c 'import json, sys, jsonschema\n"
          "schema = json.load(open(sys.argv[1]))\n"
          "jsonschema.Draft7Validator.check_schema(schema)\n"
          "v = jsonschema.Draft7Validator(schema)\n"
          "lines = open(sys.argv[2]).read().splitlines()\n"
          "bad = [e.message for l in lines for e in v.iter_errors(json.loads(l))]\n"
          "print(\"; \".join(bad) if bad else \"valid %d\" % len(lines))' '") +
      PEXOLIN_SCHEMA + "' '" + path + "' 2>&1";
  std::string verdict;
  if (FILE* out = written ? popen(command.c_str(), "r") : nullptr) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) verdict.append(buffer, n);
    pclose(out);
  }
  unlink(path);
  while (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
  return verdict;
}

// One schema for every output: a normal run, every stop site, every kind of
// warning; and one object that breaks it, so that the check can fail.
TEST(JsonReport, EveryOutputFollowsTheSchema) {
  std::string lines;
  size_t count = 0;
  const auto add = [&](const Explanation& x) {
    lines += jsonReport(x) + "\n";
    ++count;
  };
  for (const StopCase& c : kStopCases) {
    MemoryFileSystem files = changingInput(c.input, c.later);
    add(explain(files, "in"));
  }
  for (const char* input :
       {"3 2\r\n1 2 9 5\r\n2 3 2 5\r\n", "", "0 0\r\n", "3 2\n1 2 9 5\n2 3 2 5\n",
        "3 2\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", "3 2\r\n4 1 0 0\r\n4 1 -1 0\r\n",
        "3 1\r\n1 2 $9 5\r\n2 2 1 1\r\n", "\xFF\xFE\x33\x00", "3 2\r\n1 2 9 5\r\n\x1A"}) {
    add(explainText(input));
  }
  MemoryFileSystem once = changingInput("3 1\r\n1 2 9 5\r\n", "");
  add(explain(once, "in"));
  EXPECT_EQ(validated(lines), "valid " + std::to_string(count));

  auto broken = nlohmann::json::parse(jsonReport(explainText("3 0\r\n")));
  broken.erase("version");
  EXPECT_NE(validated(broken.dump() + "\n").find("'version' is a required property"),
            std::string::npos);
}

// The place of the token at fault, counted without the capture: lines end
// at LF, CR LF or a lone CR.
TextPosition naivePlace(const std::string& bytes, size_t offset) {
  TextPosition p{1, 1};
  for (size_t i = 0; i < offset; ++i) {
    const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (crlf && i + 1 == offset) return {p.line, p.column + 1};
    if (crlf) ++i;
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      p = {p.line + 1, 1};
    } else {
      ++p.column;
    }
  }
  return p;
}

// The file comes in pieces of any size, and may be far longer than what the
// capture keeps of it: the place and bytes of the token at fault stay right.
TEST(Explanation, PlacesDoNotDependOnHowTheFileComes) {
  const std::string far = "3 2\r\n" + std::string(300000, ' ') + "\n\r\n\r1 2 9 5\r\n2 3 x\r\n";
  const std::string crossing = "3 1" + std::string(65533, ' ') + "\r\n1 2 77777 5\r\n";
  for (const std::string& input : {far, crossing}) {
    for (const uint32_t chunk : {1u, 7u, 4096u, 1u << 20}) {
      MemoryFileSystem files;
      files.files[kInputFileName] = input;
      files.readChunk = chunk;
      const Explanation x = explain(files, "in");
      ASSERT_TRUE(x.stop && x.stop->token) << chunk;
      const NumberRead& token = *x.stop->token;
      EXPECT_EQ(token.token, input.substr(token.offset, token.length)) << chunk;
      EXPECT_EQ(x.stop->position, naivePlace(input, token.offset)) << chunk;
      ASSERT_TRUE(token.excerpt) << chunk;
      EXPECT_EQ(token.excerpt->bytes.substr(token.excerpt->caret, token.length), token.token);
    }
  }
}

// A stop in the load hides the faults behind it: they are read on by the
// core's reader, as the load would read them, each line after a bad token
// skipped, and none after the edge lines the header counts.
TEST(Explanation, EveryFaultOfTheFileInOneRun) {
  const struct {
    const char* name;
    std::string input;
    std::vector<TextPosition> faults;  // besides the stop
  } cases[] = {
      {"three typos",
       "3 4\r\n1 2 x 5\r\n2 3 2 5\r\n0 3 1 1\r\n1 2 40000 y\r\n",
       {{4, 1}, {5, 5}, {5, 11}}},
      {"the rest of a line after a range stop",
       "3 2\r\n300 2 z 5\r\n1 2 3 $x\r\n",
       {{2, 7}, {3, 7}}},
      {"the rest of a line after a bad token is skipped",
       "3 2\r\n1 2 x y\r\n1 2 3 w\r\n",
       {{3, 7}}},
      {"nothing after the counted lines", "3 1\r\n1 2 x 5\r\nnotes: 0 0 0 0\r\n", {}},
      {"a header fault, then the lines its edge count names",
       "70000 2\r\n1 2 3 4\r\n101 2 3 4\r\n0 0 0 0\r\n",
       {{3, 1}}},
      {"a cost too large in a line of its own",
       "3 2\r\n0 1 0 0\r\n1 2 3 99999999999\r\n",
       {{3, 7}}},
      {"a stop at the end of the file", "3 2\r\n1 2 9 5\r\n", {}},
      {"lines with tabs and words behind them, read as the load reads them",
       "3 3\r\n1 2 x 5\r\n1\t300\t4\t5 notes\r\n2  3 4 99999\r\n",
       {{3, 3}, {4, 8}}},
  };
  for (const auto& c : cases) {
    for (const uint32_t chunk : {1u, 5u, 1u << 20}) {
      MemoryFileSystem files;
      files.files[kInputFileName] = c.input;
      files.readChunk = chunk;
      const Explanation x = explain(files, "in");
      ASSERT_TRUE(x.stop) << c.name;
      std::vector<TextPosition> found;
      for (const OtherFault& f : x.otherFaults) {
        found.push_back(f.token.position);
        EXPECT_EQ(f.token.token, c.input.substr(f.token.offset, f.token.length)) << c.name;
        EXPECT_FALSE(f.words.empty()) << c.name;
      }
      EXPECT_EQ(found, c.faults) << c.name << ", chunks of " << chunk;
      EXPECT_EQ(files.openHandles(), 0u) << c.name;
    }
  }
}

TEST(Explanation, OtherFaultsAreToldUpToAHundred) {
  std::string input = "3 300\r\n1 2 x 0\r\n";
  for (int i = 0; i < 299; ++i) input += "0 1 0 0\r\n";
  const Explanation x = explainText(input);
  EXPECT_EQ(x.otherFaults.size(), 100u);
  EXPECT_EQ(x.moreOtherFaults, 199u);
}

TEST(Explanation, SelectedPairsSayWhyTheyWereTaken) {
  // Pair 2-3 weighs -3 and merges first, then the free pair 1-3 (weight 0)
  // joins node 1; 1-2 (weight 4) is not needed.
  const Explanation three = explainText(kThreeNodes);
  ASSERT_EQ(three.selected.size(), 2u);
  EXPECT_EQ(three.selected[0].from, 2);
  EXPECT_EQ(three.selected[0].to, 3);
  EXPECT_TRUE(three.selected[0].merged && three.selected[0].negative && !three.selected[0].free);
  EXPECT_EQ(three.selected[1].from, 1);
  EXPECT_EQ(three.selected[1].to, 3);
  EXPECT_TRUE(three.selected[1].merged && !three.selected[1].negative && three.selected[1].free);
  EXPECT_EQ(three.nodeCount, 3);
  EXPECT_EQ(three.edgeLines, 2);
  EXPECT_EQ(three.freePairs, 1u);
  ASSERT_EQ(three.charges.size(), 2u);
  EXPECT_EQ(three.charges[1].fileLine, 3u);
  EXPECT_EQ(three.groups.size(), 1u);

  // A triangle of negative lines: two merge, the third is taken for its
  // weight alone.
  const Explanation triangle = explainText("3 3\r\n1 2 -5 0\r\n2 3 -5 0\r\n1 3 -5 0\r\n");
  ASSERT_EQ(triangle.selected.size(), 3u);
  int merged = 0, negativeOnly = 0;
  for (const SelectedPair& p : triangle.selected) {
    merged += p.merged;
    negativeOnly += !p.merged && p.negative;
  }
  EXPECT_EQ(merged, 2);
  EXPECT_EQ(negativeOnly, 1);

  // Lines of one pair with a node above the node count merge each time:
  // the pair is listed once, with both merges.
  const Explanation above = explainText("3 2\r\n4 1 0 0\r\n4 1 0 0\r\n");
  ASSERT_EQ(above.selected.size(), 1u);
  EXPECT_EQ(above.selected[0].merges, 2u);
  EXPECT_FALSE(triangle.selected[2].merged);  // taken after the scan
}

TEST(Explanation, NoNodesAndStopsTakeNothingApart) {
  for (const std::string& input :
       {std::string("0 1\r\n1 2 -5 0\r\n"), std::string(""), std::string("3 1\r\n1 2 x 0\r\n")}) {
    const Explanation x = explainText(input);
    EXPECT_TRUE(x.selected.empty()) << input;
    EXPECT_TRUE(x.charges.empty()) << input;
    EXPECT_EQ(x.stop.has_value(), x.outcome.stopped) << input;
  }
  EXPECT_EQ(explainText("").answer(), "NU");
}

TEST(Explanation, ChargesOfEveryExampleAddUpToItsAnswer) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PEXOLIN_EXAMPLES)) {
    if (entry.path().extension() != ".in") continue;
    ++examples;
    const Explanation x = explainFile(entry.path().string());
    const std::string name = entry.path().filename().string();
    ASSERT_FALSE(x.outcome.stopped) << name;
    if (x.answer() == "NU") {
      EXPECT_TRUE(x.charges.empty()) << name;
      continue;
    }
    int64_t sum = 0;
    for (const ChargedLine& c : x.charges) sum += c.charge;
    EXPECT_EQ(std::to_string(sum), x.answer()) << name;
    EXPECT_EQ(x.charges.size(), x.edgeLines.value_or(0)) << name;
  }
  EXPECT_GT(examples, 0);
}

}  // namespace
}  // namespace pexolin

namespace pexolin {
namespace {

// A random network whose lines now and then hold what a warning is about or
// what reads them apart from the usual lines: hexadecimal and long tokens,
// short and long lines, tabs, lone LFs and CRs, a mark, self-loops, repeats,
// nodes above the count, a header count that is off. Long ones cross the
// reader's 64 KB block.
std::string spoiledNetwork(std::mt19937& random) {
  const auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const int nodes = pick(0, 100);
  const int lines = pick(0, 9) == 0 ? pick(2000, 4000) : pick(0, 60);
  const int spoilEvery = pick(2, 400);
  std::string text = std::to_string(nodes) + " " +
                     std::to_string(lines + (pick(0, 5) == 0 ? pick(-2, 2) : 0)) + "\r\n";
  const auto node = [&] { return std::to_string(pick(1, std::max(1, nodes + 2))); };
  const auto cost = [&] { return std::to_string(pick(-32768, 32767)); };
  for (int i = 0; i < lines; ++i) {
    std::string line = node() + " " + node() + " " + cost() + " " + cost() + "\r\n";
    if (pick(1, spoilEvery) == 1) {
      switch (pick(0, 11)) {
        case 0:
          line = node() + " " + node() + " $1F " + cost() + "\r\n";
          break;
        case 1:
          line = node() + " " + node() + " -" + std::string(30, '0') + "12 " + cost() + "\r\n";
          break;
        case 2:
          line = node() + " " + node() + " " + std::string(38, '0') + "12 7\r\n";
          break;
        case 3:
          line = node() + " " + node() + " " + cost() + "\r\n";
          break;
        case 4:
          line = node() + "\t" + node() + "  " + cost() + " " + cost() + "\r\n";
          break;
        case 5:
          line = node() + " " + node() + " " + cost() + " " + cost() + "\n";
          break;
        case 6:
          line = node() + " " + node() + "\r" + cost() + " " + cost() + "\r\n";
          break;
        case 7:
          line = node() + " " + node() + " " + cost() + " " + cost() + " 9\r\n";
          break;
        case 8:
          line = "3 3 " + cost() + " " + cost() + "\r\n";
          break;
        case 9:
          line = "1 2 " + cost() + " " + cost() + "\r\n";
          break;
        case 10:
          line = "\x1A" + line;
          break;
        case 11:
          line = "+" + node() + " " + node() + " " + cost() + " +" + cost() + "\r\n";
          break;
      }
    }
    text += line;
  }
  if (pick(0, 4) == 0) text += "1 2 3 4\r\nnotes\r\n";
  return text;
}

std::string describe(const Warning& w) {
  std::string place =
      w.place ? std::to_string(w.place->line) + ":" + std::to_string(w.place->column) : "-";
  return std::string(kindName(w.kind)) + " " + place + (w.cause ? " cause " : " ") + w.message;
}

std::vector<std::string> describeAll(const std::vector<Warning>& warnings) {
  std::vector<std::string> all;
  for (const Warning& w : warnings) all.push_back(describe(w));
  return all;
}

std::vector<std::string> namedLinesOf(const Explanation& x) {
  std::vector<std::string> lines;
  for (const NamedLine& l : x.namedLines) {
    lines.push_back(std::to_string(l.index) + "@" + std::to_string(l.place.line) + ":" +
                    std::to_string(l.place.column) + " " + std::to_string(l.from) + "-" +
                    std::to_string(l.to));
  }
  return lines;
}

// The warnings' own run gathers less, but what it gathers is what the full
// one finds: the same outcome, warnings (places, texts and causes too),
// named lines and groups, however the file comes and when it changes
// between the readings.
TEST(Explanation, TheWarningsRunFindsWhatTheFullRunFinds) {
  Explainer full, lean;
  const auto same = [&](MemoryFileSystem files) {
    MemoryFileSystem again = files;
    const Explanation r = full.explain(files, "in", Detail::Report);
    const Explanation w = lean.explain(again, "in", Detail::Warnings);
    ASSERT_EQ(w.outcome.stopped, r.outcome.stopped);
    ASSERT_EQ(w.answer(), r.answer());
    if (r.outcome.stopped) {
      ASSERT_EQ(w.stop->message, r.stop->message);
    }
    ASSERT_EQ(describeAll(findWarnings(w)), describeAll(findWarnings(r)));
    ASSERT_EQ(namedLinesOf(w), namedLinesOf(r));
    ASSERT_EQ(w.groups, r.groups);
    ASSERT_EQ(w.nodeCount, r.nodeCount);
    ASSERT_EQ(w.edgeLines, r.edgeLines);
  };
  // A token cut at the stop, whose next byte pexolin has not read when the
  // file comes in small pieces.
  const std::string cases[] = {
      std::string("2") + std::string(40, '\xCE') + " 1\n 2 3 4\n",
      std::string("3 1\r\n1 2 ") + std::string(40, '7') + "\r\n",
      "3 1\r\n1 2 9 5\n",
  };
  for (const std::string& input : cases) {
    for (const uint32_t chunk : {1u, 7u, 1u << 20}) {
      SCOPED_TRACE(input + " in pieces of " + std::to_string(chunk));
      MemoryFileSystem files;
      files.files[kInputFileName] = input;
      files.readChunk = chunk;
      same(files);
    }
  }
  // Lines whose numbers, or a line and the next, lie more than the
  // capture's ring apart.
  const std::string farApart[] = {
      "3 2\r\n1 1 5 5\r\n" + repeated("\r\n", 150000) + "1 2 3 4\r\n",
      "3 2\r\n2 2 " + std::string(300000, ' ') + "5 5\r\n1 2 3 4\r\n",
      "3 2\r\n1 2 $5 5" + std::string(5, '\n') + std::string(300000, ' ') + "\r\n1 2 3 4\r\n",
      "3 3\r\n1 2\t3 4\r\n" + std::string(300000, '\t') + "1 3 3 4\r\n2 2 1 1\r\n",
  };
  for (const std::string& input : farApart) {
    SCOPED_TRACE(input.substr(0, 20));
    MemoryFileSystem files;
    files.files[kInputFileName] = input;
    same(files);
  }
  // A read that fails within an edge line, at every read of a file.
  for (uint32_t nth = 1; nth <= 12; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    MemoryFileSystem files;
    files.files[kInputFileName] = "5 4\r\n1 9 3 4\r\n2 3 1 1\r\n3\t4 1 1\r\n4 5 2 2\r\n";
    files.readChunk = 7;
    files.failCall(MemoryFileSystem::Operation::Read, nth, EIO);
    same(files);
  }
  std::mt19937 random(20261224);
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    MemoryFileSystem files;
    files.files[kInputFileName] =
        i % 3 == 0 ? randomInputBytes(static_cast<InputFamily>(i / 3 % kInputFamilies), random)
                   : spoiledNetwork(random);
    if (i % 13 == 0) files.laterContents[kInputFileName] = {spoiledNetwork(random)};
    files.readChunk = i % 4 == 0 ? 7 : 1u << 20;
    same(files);
  }
}

// A read that fails in the second reading, after lines it took unread from
// the first, is told of the same line as the same failure in the first.
TEST(Explanation, AFailedReadIsToldAlikeInBothReadings) {
  const std::string input = "5 12\r\n" + repeated("1 2 3 4\r\n2 3 -1 1\r\n3 4 1 1\r\n", 4);
  for (const uint32_t chunk : {7u, 16u, 40u}) {
    MemoryFileSystem clean;
    clean.files[kInputFileName] = input;
    clean.readChunk = chunk;
    ASSERT_FALSE(explain(clean, "in").stop);
    // Both readings read alike, to the end.
    const uint32_t reads = clean.calls(MemoryFileSystem::Operation::Read) / 2;
    const auto failingRead = [&](uint32_t nth) {
      MemoryFileSystem files;
      files.files[kInputFileName] = input;
      files.readChunk = chunk;
      files.failCall(MemoryFileSystem::Operation::Read, nth, EIO);
      const Explanation x = explain(files, "in");
      EXPECT_TRUE(x.stop && x.stop->text);
      return x.stop && x.stop->text ? std::pair(x.stop->text->reading, x.stop->line)
                                    : std::pair(Reading::Load, UINT32_MAX);
    };
    for (uint32_t nth = 1; nth <= reads; ++nth) {
      SCOPED_TRACE("read " + std::to_string(nth) + " of a reading fails, in pieces of " +
                   std::to_string(chunk));
      const auto [firstReading, firstLine] = failingRead(nth);
      const auto [secondReading, secondLine] = failingRead(reads + nth);
      EXPECT_EQ(firstReading, Reading::Load);
      EXPECT_EQ(secondReading, Reading::Charge);
      EXPECT_EQ(secondLine, firstLine);
    }
  }
}

// A read that fails names the line whose statement it was reading: the line
// of the first byte it was to bring, or the line a CR just ended when that
// byte is the LF behind it.
TEST(Explanation, AFailedReadNamesTheLineItWasReading) {
  const std::string input = "5 12\r\n" + repeated("1 2 3 4\r\n2 3 -1 1\r\n3 4 1 1\r\n", 4);
  constexpr uint32_t kChunk = 7;
  for (uint32_t nth = 2; nth * kChunk < input.size(); ++nth) {
    const size_t at = (nth - 1) * kChunk;
    uint32_t line = static_cast<uint32_t>(std::count(input.begin(), input.begin() + at, '\r'));
    if (input[at] == '\n') --line;
    MemoryFileSystem files;
    files.files[kInputFileName] = input;
    files.readChunk = kChunk;
    files.failCall(MemoryFileSystem::Operation::Read, nth, EIO);
    const Explanation x = explain(files, "in");
    ASSERT_TRUE(x.stop && x.stop->text) << nth;
    EXPECT_EQ(x.stop->line, line) << "read " << nth << ", from byte " << at;
  }
}

}  // namespace
}  // namespace pexolin
