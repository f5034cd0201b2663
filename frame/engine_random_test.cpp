// The engine over random files of every family: what a listener hears is
// what the file holds, and runs on two threads at once, each on its own
// state, give the answers they give alone.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/engine.h"
#include "frame/run_state.h"
#include "host/file_names.h"
#include "testing/memory_file_system.h"
#include "testing/random_inputs.h"
#include "textio/convert_token.h"

namespace pexolin {
namespace {

std::string outcomeText(const RunOutcome& outcome) {
  if (!outcome.stopped) return std::string(outcome.result, outcome.resultLength);
  char line[kStopMessageLength];
  return std::string(line, formatStopLine(outcome.stop, line));
}

RunOutcome solve(RunState& state, const std::string& bytes, RunObserver* observer = nullptr) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = bytes;
  return runEngine(state, fs, observer);
}

// Checks every number heard against the bytes it names.
class TokenCheck final : public RunObserver {
 public:
  explicit TokenCheck(const std::string& bytes) : bytes_(bytes) {}
  uint32_t heard = 0;
  uint32_t wrong = 0;
  uint32_t bad = 0;  // tokens that are no number; the run stops with 106 after one
  void onNumber(Reading /*reading*/, Field /*field*/, uint32_t /*line*/, int32_t value,
                uint64_t offset, uint32_t length) override {
    ++heard;
    if (length == 0) {
      // Nothing left: the end of the file, or the end-of-file mark.
      if (value != 0 || (offset < bytes_.size() && bytes_[offset] != '\x1a')) ++wrong;
      return;
    }
    if (offset + length > bytes_.size()) {
      ++wrong;
      return;
    }
    int32_t converted = 0;
    if (!convertToken(reinterpret_cast<const uint8_t*>(bytes_.data() + offset), length,
                      &converted)) {
      ++bad;
      if (value != 0) ++wrong;
    } else if (converted != value) {
      ++wrong;
    }
  }

 private:
  const std::string& bytes_;
};

std::vector<std::string> randomFiles(uint32_t perFamily, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> files;
  for (uint32_t k = 0; k < perFamily; ++k) {
    for (int f = 0; f < kInputFamilies; ++f) {
      const auto family = static_cast<InputFamily>(f);
      if (family == InputFamily::Missing || family == InputFamily::Directory) continue;
      files.push_back(randomInputBytes(family, random));
    }
  }
  return files;
}

TEST(EngineOnRandomFiles, EveryNumberHeardIsTheValueOfItsBytes) {
  const auto state = std::make_unique<RunState>();
  for (const std::string& bytes : randomFiles(40, 3)) {
    TokenCheck check(bytes);
    const RunOutcome heard = solve(*state, bytes, &check);
    EXPECT_EQ(check.wrong, 0u) << bytes.substr(0, 200);
    EXPECT_LE(check.bad, 1u);
    if (check.bad == 1) {
      EXPECT_EQ(heard.stop.number, kBadNumber);
    }
    // And hearing changes nothing.
    EXPECT_EQ(outcomeText(solve(*state, bytes)), outcomeText(heard));
  }
}

TEST(EngineOnRandomFiles, RunsOnTwoThreadsAtOnceGiveTheirOwnAnswers) {
  const std::vector<std::string> files = randomFiles(12, 5);
  std::vector<std::string> alone;
  {
    const auto state = std::make_unique<RunState>();
    for (const std::string& bytes : files) alone.push_back(outcomeText(solve(*state, bytes)));
  }
  // Each thread takes every file, from opposite ends, so that the two work
  // on different files at once.
  std::vector<std::string> seen[2];
  const auto work = [&](int which) {
    const auto state = std::make_unique<RunState>();
    for (size_t k = 0; k < files.size(); ++k) {
      const size_t index = which == 0 ? k : files.size() - 1 - k;
      seen[which].push_back(outcomeText(solve(*state, files[index])));
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  for (size_t k = 0; k < files.size(); ++k) {
    EXPECT_EQ(seen[0][k], alone[k]) << k;
    EXPECT_EQ(seen[1][files.size() - 1 - k], alone[k]) << k;
  }
}

}  // namespace
}  // namespace pexolin
