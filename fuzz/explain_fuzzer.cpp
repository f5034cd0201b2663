// pexolin-explain's explanation on arbitrary bytes, over the in-memory file
// system read in small pieces. It never crashes; its stop or answer is a
// plain engine run's; a stop that a token caused names that token inside the
// file; the charges add up to the answer; every report is made, the JSON
// one valid; and the warnings' own run finds the same warnings.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "explain/explain.h"
#include "frame/engine.h"
#include "fuzz/fuzz_check.h"
#include "host/host_errors.h"
#include "network/input_file.h"
#include "testing/memory_file_system.h"

namespace {

using pexolin::FaultToken;
using pexolin::MemoryFileSystem;

}  // namespace

// Three runs over the same bytes are compared: a plain engine run as the reference, a full
// explanation, and a warnings-only one. Each has its own file system, so nothing one run writes is
// there for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem plainFiles;
  plainFiles.files[pexolin::kInputFileName] = input;
  const pexolin::RunOutcome plain = pexolin::runEngine(plainFiles);

  MemoryFileSystem files;
  files.files[pexolin::kInputFileName] = input;
  // From 1 to 7 bytes a read, fixed by the input's size so that a finding replays: 16 bytes give
  // 16 % 7 = 2, so reads of 3, and a longer token must span reads.
  files.readChunk = 1 + static_cast<uint32_t>(size % 7);
  const pexolin::Explanation x = pexolin::explain(files, "fuzz.in");

  FUZZ_REQUIRE(x.outcome.stopped == plain.stopped, "stopped or not");
  FUZZ_REQUIRE(x.outcome.exitStatus() == plain.exitStatus(), "status");
  if (plain.stopped) {
    FUZZ_REQUIRE(x.outcome.stop == plain.stop, "stop");
    FUZZ_REQUIRE(x.stop && x.stop->text != nullptr, "stop facts");
    const uint8_t number = plain.stop.number;
    if (x.stop->text->fault != FaultToken::None &&
        (number == pexolin::kRangeError || number == pexolin::kBadNumber)) {
      // Must come first, as the checks below dereference the token.
      FUZZ_REQUIRE(x.stop->token, "a token at fault");
      // Checked before substr, which throws for an offset past the end and silently shortens a
      // length that runs over it.
      FUZZ_REQUIRE(x.stop->token->offset + x.stop->token->length <= size, "token in the file");
      FUZZ_REQUIRE(
          x.stop->token->token == input.substr(x.stop->token->offset, x.stop->token->length),
          "token bytes");
      // A range error may have an empty token: a number missing at the end of the file reads as 0,
      // with length 0. A bad number needs at least one byte to be bad.
      FUZZ_REQUIRE(number != pexolin::kBadNumber || x.stop->token->length > 0, "bad token bytes");
    }
    FUZZ_REQUIRE(x.selected.empty() && x.charges.empty(), "nothing taken apart on a stop");
  } else {
    FUZZ_REQUIRE(std::string(x.outcome.result, x.outcome.resultLength) ==
                     std::string(plain.result, plain.resultLength),
                 "result line");
    // Summed in 64 bits, so that the total of many lines does not wrap at 32. The answer NU is no
    // number, so the sum is not compared with it.
    int64_t sum = 0;
    for (const pexolin::ChargedLine& c : x.charges) sum += c.charge;
    FUZZ_REQUIRE(x.answer() == "NU" || std::to_string(sum) == x.answer(), "charges add up");
  }
  // Checked after a stop and after a normal end alike; here an empty token is never accepted.
  for (const pexolin::OtherFault& f : x.otherFaults) {
    FUZZ_REQUIRE(f.token.length > 0 && f.token.offset + f.token.length <= size,
                 "fault in the file");
    FUZZ_REQUIRE(f.token.token == input.substr(f.token.offset, f.token.length), "fault bytes");
  }
  // The parser throws on invalid JSON, and nothing here catches it, so that too ends the process
  // as a finding.
  const auto json = nlohmann::json::parse(pexolin::jsonReport(x));
  FUZZ_REQUIRE(json["status"] == plain.exitStatus(), "JSON status");
  FUZZ_REQUIRE(!pexolin::textReport(x).empty(), "text report");
  FUZZ_REQUIRE(pexolin::dotReport(x).starts_with("graph pexolin {"), "DOT report");

  MemoryFileSystem leanFiles;
  leanFiles.files[pexolin::kInputFileName] = input;
  leanFiles.readChunk = files.readChunk;
  pexolin::Explainer explainer;
  const pexolin::Explanation lean =
      explainer.explain(leanFiles, "fuzz.in", pexolin::Detail::Warnings);
  const std::vector<pexolin::Warning> full = pexolin::findWarnings(x);
  const std::vector<pexolin::Warning> found = pexolin::findWarnings(lean);
  FUZZ_REQUIRE(lean.outcome.exitStatus() == plain.exitStatus(), "warnings' run status");
  // Equal sizes keep found[k] in bounds below; the loop then also holds both lists to the same
  // order.
  FUZZ_REQUIRE(found.size() == full.size(), "as many warnings");
  for (size_t k = 0; k < full.size(); ++k) {
    FUZZ_REQUIRE(found[k].kind == full[k].kind && found[k].place == full[k].place &&
                     found[k].message == full[k].message && found[k].cause == full[k].cause,
                 "the same warning");
  }
  return 0;
}
