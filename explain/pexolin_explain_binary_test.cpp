// pexolin-explain as a user runs it: its answers against the real pexolin
// binary on random files of every family, its drawings through the real
// dot, and its command line.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/binary_run.h"
#include "testing/fixtures.h"
#include "testing/random_inputs.h"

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
    std::string errorsStart;  // what standard error starts with
  } cases[] = {
      {"unknown option", "--bogus", 64, "", "usage: pexolin-explain"},
      {"two outputs", "--json --dot", 64, "", "usage: pexolin-explain"},
      {"a drawing of something else", "--dot=merges", 64, "", "usage: pexolin-explain"},
      {"two files", "a b", 64, "", "usage: pexolin-explain"},
      {"stop without a location", "--stop 201", 64, "", "usage: pexolin-explain"},
      {"stop at no location", "--stop 201 0009:0001", 64, "", "pexolin-explain: pexolin has no"},
      {"stop", "--stop 201 0001:000C", 0, "Runtime error 201 at 0001:000C.\n", ""},
      {"help", "--help", 0, "usage: pexolin-explain", ""},
      {"version", "--version", 0, "pexolin-explain 1.0\n", ""},
      {"missing default file", "", 2, "Runtime error 002 at 0001:0001.\r\n", ""},
      {"missing named file", "nothing.in", 2, "Runtime error 002 at 0001:0001.\r\n", ""},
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

}  // namespace
}  // namespace pexolin
