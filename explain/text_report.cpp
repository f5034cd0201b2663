#include "explain/text_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "explain/byte_text.h"
#include "explain/warnings.h"

namespace pexolin {
namespace {

// The longest sum written out term by term.
constexpr size_t kSumTerms = 12;

// The source line with a caret line under the token, as compilers show it.
std::string excerpt(const NumberRead& token) {
  if (!token.excerpt) return {};
  const Excerpt& e = *token.excerpt;
  const std::string_view shown = std::string_view(e.bytes).substr(0, Excerpt::kWidth);
  const std::string lead = e.lead ? "..." : "";
  const std::string tail = e.bytes.size() > shown.size() ? "..." : "";
  const uint32_t length = std::max<uint32_t>(token.length, 1);
  const std::string number = std::to_string(token.position.line);
  return fmt::format("  {} | {}{}{}\n  {} | {}{}{}\n", number, lead, caretAlignedBytes(shown), tail,
                     std::string(number.size(), ' '), std::string(lead.size() + e.caret, ' '), '^',
                     std::string(length - 1, '~'));
}

std::string tokenPlace(const Explanation& x, const StopFacts& stop) {
  const std::string place =
      fmt::format("{}:{}:{}", x.path, stop.position.line, stop.position.column);
  if (stop.token->length > 0) {
    return fmt::format("{}: the token \"{}\"\n", place, escapedBytes(stop.token->token));
  }
  return fmt::format("{}: no number was left here, so it read as 0\n", place);
}

std::string stopPart(const Explanation& x) {
  const StopFacts& stop = *x.stop;
  std::string out = stop.message + "\r\n";
  if (stop.text == nullptr) return out;
  out += stop.words + "\n";
  if (stop.token) out += tokenPlace(x, stop) + excerpt(*stop.token);
  const Advice advice = adviceFor(*stop.text, stop.stop.number);
  out += fmt::format("Usual causes: {}.\nTo mend: {}.\n", advice.causes, advice.mend);
  return out;
}

std::string why(const SelectedPair& p) {
  std::string reason = p.merged && p.negative ? "joined two groups; negative weight"
                       : p.merged             ? "joined two groups"
                                              : "negative weight";
  return p.free ? reason + "; a free pair" : reason;
}

std::string answerPart(const Explanation& x) {
  std::string out = fmt::format("Answer: {}\n", x.answer());
  if (x.nodeCount && x.edgeLines && x.freePairs) {
    out += fmt::format("Nodes: {}; edge lines: {}; free pairs added: {}.\n", *x.nodeCount,
                       *x.edgeLines, *x.freePairs);
  }
  if (x.answer() == "NU") {
    return out + "No node at all, so nothing is selected or charged.\n";
  }
  out += "\nSelected pairs, in the order taken:\n";
  for (size_t i = 0; i < x.selected.size(); ++i) {
    const SelectedPair& p = x.selected[i];
    out += fmt::format("  {:>2}. {:<7} weight {:>6}  {}\n", i + 1,
                       fmt::format("{}-{}", p.from, p.to), p.weight, why(p));
  }
  if (x.selected.empty()) out += "  none\n";
  out += "\nCharges, one for each edge line:\n";
  std::vector<int32_t> terms;
  int64_t total = 0;
  for (const ChargedLine& c : x.charges) {
    out += fmt::format("  line {:>4}: {:<7} costs {:>6} / {:<6} {:<12}  charged {}\n", c.fileLine,
                       fmt::format("{}-{}", c.from, c.to), c.selectedCost, c.unselectedCost,
                       c.selected ? "selected" : "not selected", c.charge);
    terms.push_back(c.charge);
    total += c.charge;
  }
  if (x.charges.empty()) out += "  none\n";
  std::string sum;
  for (const int32_t term : terms) {
    sum += sum.empty()
               ? fmt::format("{}", term)
               : fmt::format(" {} {}", term < 0 ? '-' : '+', term < 0 ? -int64_t{term} : term);
  }
  if (terms.size() > kSumTerms) sum = fmt::format("the sum of {} charges", terms.size());
  if (terms.empty()) return out + "Total: 0, no edge line to charge\n";
  return out + fmt::format("Total: {} = {}\n", sum, total);
}

}  // namespace

std::string textReport(const Explanation& x) {
  std::string out = x.stop ? stopPart(x) : answerPart(x);
  const std::vector<Warning> warnings = findWarnings(x);
  if (!warnings.empty()) out += "\nWarnings:\n";
  for (const Warning& w : warnings) {
    out += w.line ? fmt::format("  {}:{}: {}\n", x.path, *w.line, w.message)
                  : fmt::format("  {}: {}\n", x.path, w.message);
  }
  return out;
}

}  // namespace pexolin
