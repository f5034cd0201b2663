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

namespace pexolin {
namespace {

constexpr char kInput[] = "8-pexo~1.in";
constexpr char kResult[] = "pexolin.out";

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

// Random input files, one family at a time.
class RandomFiles {
 public:
  enum Family {
    WellFormed, LfLineEnds, Truncated, BadToken, Garbage, OversizedCount, NodesAboveCount,
    Repeats, kFamilies
  };

  explicit RandomFiles(uint32_t seed) : rng_(seed) {}

  std::string make(Family family) {
    switch (family) {
      case WellFormed: return network(pick(0, 12), pick(0, 20), 0, "\r\n");
      case LfLineEnds: return network(pick(0, 8), pick(0, 8), 0, "\n");
      case Truncated: {
        const std::string text = network(pick(1, 8), pick(1, 10), 0, "\r\n");
        return text.substr(0, pick(0, static_cast<int>(text.size())));
      }
      case BadToken: {
        static const char* const kBad[] = {"x", "1.5", "--5", "$", "+", "5x", "$g", "\xE9"};
        std::string text = network(pick(1, 6), pick(1, 6), 0, "\r\n");
        text.insert(pick(0, static_cast<int>(text.size())), std::string(" ") + kBad[pick(0, 7)]);
        return text;
      }
      case Garbage: {
        std::string text(pick(0, 120), '\0');
        const bool digits = pick(0, 1) == 1;
        for (char& c : text) c = static_cast<char>(digits ? " 0123456789\r\n-$\x1A"[pick(0, 15)] : pick(0, 255));
        return text;
      }
      case OversizedCount: {
        static const int kNodes[] = {3, 101, 40000, 70000};
        static const int kLines[] = {2, 5001, 40000, 70000};
        const int nodes = kNodes[pick(0, 3)], lines = kLines[pick(0, 3)];
        std::string text = std::to_string(nodes) + " " + std::to_string(lines) + "\r\n";
        for (int i = 0, n = lines > 6000 ? 3 : lines; i < n; ++i) text += "1 2 3 4\r\n";
        return text;
      }
      case NodesAboveCount: {
        const int nodes = pick(1, 6);
        return network(nodes, pick(1, 8), pick(1, 4), "\r\n");
      }
      case Repeats: {
        const int nodes = pick(2, 5);
        std::string text = std::to_string(nodes) + " ";
        std::string lines;
        const int count = pick(1, 12);
        for (int i = 0; i < count; ++i) {
          const int a = pick(1, nodes), b = pick(0, 2) == 0 ? a : pick(1, 2);
          lines += std::to_string(a) + " " + std::to_string(b) + " " + cost() + " " + cost() + "\r\n";
        }
        return text + std::to_string(count) + "\r\n" + lines;
      }
      case kFamilies: break;
    }
    return {};
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::string cost() {
    const int kind = pick(0, 3);
    if (kind == 0) return std::to_string(pick(-32768, 32767));
    if (kind == 1) return pick(0, 1) ? "$" + std::to_string(pick(0, 9)) : "-$1f";
    return std::to_string(pick(-9, 9));
  }

  // `nodes` nodes, `lines` edge lines naming nodes up to `nodes + above`.
  std::string network(int nodes, int lines, int above, const char* end) {
    std::string text = std::to_string(nodes) + " " + std::to_string(lines) + end;
    const int highest = std::max(1, std::min(nodes + above, 100));
    for (int i = 0; i < lines; ++i) {
      text += std::to_string(pick(1, highest)) + " " + std::to_string(pick(1, highest)) + " " +
              cost() + " " + cost() + end;
    }
    return text;
  }

  std::mt19937 rng_;
};

TEST(ExplainBinary, AnswersEqualPexolinsOnRandomFiles) {
  RandomFiles files(20261222);
  int runs = 0, stops = 0;
  std::set<std::string> locations;
  for (int round = 0; round < 40; ++round) {
    for (int family = 0; family < RandomFiles::kFamilies; ++family) {
      const std::string input = files.make(static_cast<RandomFiles::Family>(family));
      TempDir dir;
      writeFile(dir.file(kInput), input);
      const Outcome explained = run(dir, {kExplain, "--json"});
      const Outcome pexolin = run(dir, {PEXOLIN_BINARY});
      const auto json = nlohmann::json::parse(explained.output);
      const std::string name = "family " + std::to_string(family) + " round " +
                               std::to_string(round);
      ++runs;
      EXPECT_EQ(explained.status, pexolin.status) << name;
      EXPECT_EQ(json["status"], pexolin.status) << name;
      if (pexolin.status != 0) {
        ++stops;
        locations.insert(json["stop"]["location"]);
        ASSERT_TRUE(json["stop"].is_object()) << name;
        EXPECT_EQ(json["stop"]["message"].get<std::string>() + "\r\n", pexolin.output) << name;
        EXPECT_TRUE(json["answer"].is_null()) << name;
      } else {
        EXPECT_TRUE(json["stop"].is_null()) << name;
        EXPECT_EQ(json["answer"].get<std::string>() + "\r\n", readFile(dir.file(kResult)))
            << name;
      }
    }
  }
  // Both outcomes must have come up often enough to mean something.
  EXPECT_GT(stops, runs / 5);
  EXPECT_LT(stops, runs * 4 / 5);
  EXPECT_GE(locations.size(), 8u);
}

// dot must take every drawing without a word on standard error.
void expectDotTakes(const TempDir& dir, const std::string& input, const std::string& name) {
  writeFile(dir.file(kInput), input);
  const ShellOutcome drawn = shell(dir, "'" + kExplain + "' --dot > g.dot; dot -Tsvg g.dot -o g.svg");
  EXPECT_EQ(drawn.status, 0) << name << ": " << drawn.errors;
  EXPECT_EQ(drawn.errors, "") << name;
  const std::string svg = readFile(dir.file("g.svg")).value_or("");
  EXPECT_NE(svg.find("<svg"), std::string::npos) << name;
}

TEST(ExplainBinary, EveryDrawingRendersWithDot) {
  TempDir dir;
  ASSERT_EQ(shell(dir, "command -v dot").status, 0) << "graphviz's dot is needed";
  for (const auto& entry : std::filesystem::directory_iterator(PEXOLIN_EXAMPLES)) {
    if (entry.path().extension() == ".in") {
      expectDotTakes(dir, readFile(entry.path()).value(), entry.path().filename());
    }
  }
  RandomFiles files(7);
  for (int i = 0; i < 24; ++i) {
    const auto family = static_cast<RandomFiles::Family>(i % RandomFiles::kFamilies);
    expectDotTakes(dir, files.make(family), "random file " + std::to_string(i));
  }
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
  const std::string earlier = "an earlier answer\r\n";
  writeFile(dir.file(kInput), "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n");
  writeFile(dir.file(kResult), earlier);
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
  EXPECT_EQ(readFile(dir.file(kResult)), earlier);
}

}  // namespace
}  // namespace pexolin
