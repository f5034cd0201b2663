// The whole program, in-process, on an arbitrary input file. A run either
// ends normally with a well-formed result line, or stops while loading with
// 106 or 201 and leaves the earlier result as it was. The same input read in
// small pieces, in a second run, must give the same outcome.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/engine.h"
#include "fuzz/fuzz_check.h"
#include "network/load_network.h"
#include "solver/result_file.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"
#include "testing/stop_trap.h"

namespace {

using pexolin::kEarlier;
using pexolin::MemoryFileSystem;
using pexolin::Site;
using pexolin::Stopped;

// "NU", or a decimal number in 32 bits with "-" for negatives and no leading
// zeros; then CR LF.
bool wellFormed(const std::string& line) {
  if (line == "NU\r\n") return true;
  if (line.size() < 3 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  const std::string number = line.substr(0, line.size() - 2);
  const bool negative = number[0] == '-';
  const std::string digits = negative ? number.substr(1) : number;
  if (digits.empty() || digits.size() > 10) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  if (digits[0] == '0') return digits.size() == 1 && !negative;
  const int64_t value = std::stoll(digits);
  return negative ? value <= 2147483648LL : value <= 2147483647LL;
}

struct Outcome {
  std::optional<Stopped> stop;
  std::string result;
  uint32_t creates;
  uint32_t openHandles;
  bool operator==(const Outcome&) const = default;
};

Outcome runOver(const std::string& input, uint32_t readChunk) {
  MemoryFileSystem fs;
  fs.files[pexolin::kInputFileName] = input;
  fs.files[pexolin::kResultFileName] = kEarlier;
  fs.readChunk = readChunk;
  // One state for every run, as a companion keeps one: nothing of a run may
  // survive into the next.
  static const auto state = std::make_unique<pexolin::RunState>();
  const pexolin::RunOutcome run = pexolin::runEngine(*state, fs);
  const std::optional<Stopped> stop = run.stopped ? std::optional<Stopped>(run.stop) : std::nullopt;
  return Outcome{stop, fs.files[pexolin::kResultFileName],
                 fs.calls(MemoryFileSystem::Operation::Create), fs.openHandles()};
}

bool readsAFileStatement(Site site) {
  return site == Site::LoadHeader || site == Site::LoadEdgeLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = runOver(input, 1u << 20);
  if (outcome.stop) {
    const Stopped stop = *outcome.stop;
    // A file that loaded cleanly reads cleanly the second time, and nothing
    // after a clean load can fail on an in-memory file system.
    FUZZ_REQUIRE(static_cast<uint32_t>(stop.site) >> 16 == 1, "stop outside the load");
    FUZZ_REQUIRE(stop.number == 201 || (stop.number == 106 && readsAFileStatement(stop.site)),
                 "stop number");
    FUZZ_REQUIRE(outcome.creates == 0, "result created before a stop in the load");
    FUZZ_REQUIRE(outcome.result == kEarlier, "earlier result touched");
  } else {
    FUZZ_REQUIRE(wellFormed(outcome.result), "result line");
    FUZZ_REQUIRE(outcome.creates == 1, "one create");
    FUZZ_REQUIRE(outcome.openHandles == 0, "a file left open");
  }
  // Nothing of one run survives into the next, and the pieces the input is
  // read in do not matter.
  const uint32_t smallChunk = 1 + static_cast<uint32_t>(size % 7);
  FUZZ_REQUIRE(runOver(input, smallChunk) == outcome, "second run differs");
  return 0;
}
