/*
 * Turns a finished Explanation into one JSON object and serialises it. ordered_json keeps keys in
 * insertion order, so the order of the assignments in jsonReport is the order of the output. Each
 * top-level key is written on every run: a missing value becomes null and an empty list [], so
 * scripts need not test for keys. The warnings are found once, then feed the list, the counts per
 * kind and the stop's cause.
 */
#include "explain/json_report.h"

#include <nlohmann/json.hpp>

#include "explain/byte_text.h"
#include "explain/warnings.h"
#include "host/stop.h"

namespace pexolin {
namespace {

using Json = nlohmann::ordered_json;

// doc/pexolin-explain.schema.json describes this version of the object.
constexpr int kJsonVersion = 2;

// Gives JSON null when there is no stop. "causes" and "mend" start as null, which holds their
// place in the key order whether or not advice follows.
Json stopObject(const Explanation& x) {
  if (!x.stop) return nullptr;
  const StopFacts& stop = *x.stop;
  std::string location(kLocationLength, ' ');
  formatLocation(stop.stop.site, location.data());
  // Without a token, line and column turn null, whatever stop.position holds.
  const auto ofToken = [&](const auto& value) { return stop.token ? Json(value) : Json(nullptr); };
  Json out = {
      {"number", stop.stop.number},
      {"location", location},
      {"message", stop.message},
      {"line", ofToken(stop.position.line)},
      {"column", ofToken(stop.position.column)},
      // Where no number was left, there is no token to show.
      {"token", stop.token && stop.token->length > 0 ? Json(utf8FromBytes(stop.token->token))
                                                     : Json(nullptr)},
      {"explanation", utf8FromBytes(stop.words)},
      {"causes", nullptr},
      {"mend", nullptr}};
  if (stop.text) {
    // A token of length 0 is shown as null above, yet adviceFor still gets it as present; only a
    // stop without a token passes nullopt.
    std::optional<std::string_view> token;
    if (stop.token) token = stop.token->token;
    const Advice advice = adviceFor(*stop.text, stop.stop.number, token);
    out["causes"] = advice.causes;
    out["mend"] = advice.mend;
  }
  return out;
}

}  // namespace

std::string jsonReport(const Explanation& x) {
  Json out;
  out["version"] = kJsonVersion;
  out["file"] = utf8FromBytes(x.path);
  out["status"] = x.outcome.exitStatus();
  out["answer"] = x.outcome.stopped ? Json(nullptr) : Json(x.answer());
  out["stop"] = stopObject(x);
  // A stop leaves no network to count.
  const auto count = [&](const auto& n) {
    // The test is on presence, not value: a count of 0 stays 0.
    return x.outcome.stopped || !n ? Json(nullptr) : Json(*n);
  };
  out["nodeCount"] = count(x.nodeCount);
  out["edgeLines"] = count(x.edgeLines);
  out["freePairs"] = count(x.freePairs);
  out["selected"] = Json::array();
  for (const SelectedPair& p : x.selected) {
    out["selected"].push_back({{"from", p.from},
                               {"to", p.to},
                               {"weight", p.weight},
                               {"merged", p.merged},
                               {"merges", p.merges},
                               {"negative", p.negative},
                               {"free", p.free}});
  }
  out["charges"] = Json::array();
  for (const ChargedLine& c : x.charges) {
    out["charges"].push_back({{"line", c.fileLine},
                              {"from", c.from},
                              {"to", c.to},
                              {"selectedCost", c.selectedCost},
                              {"unselectedCost", c.unselectedCost},
                              {"selected", c.selected},
                              {"charge", c.charge}});
  }
  out["otherFaults"] = Json::array();
  for (const OtherFault& fault : x.otherFaults) {
    out["otherFaults"].push_back({{"line", fault.token.position.line},
                                  {"column", fault.token.position.column},
                                  {"token", utf8FromBytes(fault.token.token)},
                                  {"explanation", utf8FromBytes(fault.words)}});
  }
  out["moreOtherFaults"] = x.moreOtherFaults;
  out["warnings"] = Json::array();
  // Order matters here: stopCause looks at the first warning alone, so a cause further back would
  // leave it null.
  const std::vector<Warning> warnings = findWarnings(x);
  // Made an object at once because value() throws on null; without warnings it prints as {}.
  Json counts = Json::object();
  for (const Warning& w : warnings) {
    const char* kind = kindName(w.kind);
    out["warnings"].push_back({{"kind", kind},
                               {"line", w.place ? Json(w.place->line) : Json(nullptr)},
                               {"column", w.place ? Json(w.place->column) : Json(nullptr)},
                               {"message", utf8FromBytes(w.message)},
                               {"cause", w.cause}});
    // value() yields 0 for a kind not met yet, so kinds A, B, A end as A: 2, B: 1.
    counts[kind] = counts.value(kind, 0) + 1;
  }
  // The warning that explains the stop, which every surface shows first.
  out["stopCause"] = x.stop && !warnings.empty() && warnings[0].cause
                         ? Json(kindName(warnings[0].kind))
                         : Json(nullptr);
  // The text shows the first few of a kind; these count them all.
  out["warningCounts"] = counts;
  // dump() without an indent keeps to one line. It throws on a string that is not UTF-8, which is
  // why file bytes pass through utf8FromBytes first.
  return out.dump();
}

}  // namespace pexolin
