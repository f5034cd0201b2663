#include "explain/text_report.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "explain/byte_text.h"
#include "explain/warnings.h"
#include "host/shown_path.h"

namespace pexolin {
namespace {

// The longest sum written out term by term.
constexpr size_t kSumTerms = 12;

// The escapes of a coloured report: the place (FILE:LINE:COLUMN:), "error",
// "warning", the caret and the reset after each.
struct Style {
  const char *place, *error, *warning, *caret, *reset;
};
constexpr Style kPlain{"", "", "", "", ""};
constexpr Style kColored{"\x1b[1m", "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;32m", "\x1b[0m"};

// The source line with a caret line under the token, as compilers show it.
std::string excerpt(const NumberRead& token, const Style& style) {
  if (!token.excerpt) return {};
  const Excerpt& e = *token.excerpt;
  const std::string_view shown = std::string_view(e.bytes).substr(0, Excerpt::kWidth);
  const std::string lead = e.lead ? "..." : "";
  const std::string tail = e.bytes.size() > shown.size() ? "..." : "";
  const uint32_t length = std::max<uint32_t>(token.length, 1);
  const std::string number = std::to_string(token.position.line);
  return fmt::format("  {} | {}{}{}\n  {} | {}{}{}{}{}\n", number, lead, caretAlignedBytes(shown),
                     tail, std::string(number.size(), ' '), std::string(lead.size() + e.caret, ' '),
                     style.caret, '^', std::string(length - 1, '~'), style.reset);
}

// `words` with the token at fault quoted, unless they quote it already, as
// a bad token's check does.
std::string withToken(const std::string& words, std::string_view token) {
  if (words.find("the token \"") != std::string::npos ||
      words.find("the number \"") != std::string::npos) {
    return words;
  }
  return fmt::format("{} The token: \"{}\".", words, escapedBytes(token));
}

// One diagnostic in the form compilers give and editors and CI read.
std::string diagnostic(const std::string& path, const std::optional<TextPosition>& place,
                       bool error, const std::string& message, const Style& style) {
  // A fault of the whole file is put at its start: an editor's list of
  // errors takes only a line with a line and a column.
  const TextPosition at = place.value_or(TextPosition{1, 1});
  const std::string where = fmt::format("{}:{}:{}:", shownPath(path), at.line, at.column);
  return fmt::format("{}{}{} {}{}:{} {}\n", style.place, where, style.reset,
                     error ? style.error : style.warning, error ? "error" : "warning", style.reset,
                     message);
}

std::string stopPart(const Explanation& x, bool caused, const Style& style) {
  const StopFacts& stop = *x.stop;
  // The stop message as pexolin prints it, but in the report's LF.
  std::string out = stop.message + "\n";
  if (stop.text == nullptr) return out;
  std::string words = stop.words;
  if (stop.token && stop.token->length == 0) {
    const NumberRead& token = *stop.token;
    const std::string where =
        token.endOfFileLine
            ? fmt::format("At the end of the file, after line {},", token.lineBefore)
        : token.atMark ? "At the Ctrl-Z here"
                       : "Here";
    // The line the check names is not the user's mistake: the numbers ran
    // out because of the cause.
    words = caused ? fmt::format(
                         "{} no number was left for {}, so it read as 0, which is not {}. "
                         "The warning above is why.",
                         where, checkedWords(*stop.text, stop.line), stop.text->allowed)
                   : fmt::format("{} no number was left, so it read as 0. {}", where, words);
  } else {
    if (stop.token) words = withToken(words, stop.token->token);
    if (caused) words = "Because of the warning above: " + words;
  }
  if (!x.otherFaults.empty()) words += " pexolin stops here.";
  const auto place = stop.token ? std::optional(stop.position) : std::nullopt;
  out += diagnostic(x.path, place, true, words, style);
  if (stop.token && !stop.token->endOfFileLine) out += excerpt(*stop.token, style);
  if (caused) return out + "Mend what the warning above says first.\n";
  std::optional<std::string_view> bytes;
  if (stop.token) bytes = stop.token->token;
  const Advice advice = adviceFor(*stop.text, stop.stop.number, bytes);
  return out + fmt::format("Usual causes: {}.\nTo mend: {}.\n", advice.causes, advice.mend);
}

// What pexolin would stop on next, and after that, once the stop is mended.
std::string otherFaultsPart(const Explanation& x, const Style& style) {
  if (x.otherFaults.empty()) return {};
  std::string out = "\nFurther on, pexolin would stop on these too:\n";
  for (const OtherFault& fault : x.otherFaults) {
    out += diagnostic(x.path, fault.token.position, true, withToken(fault.words, fault.token.token),
                      style) +
           excerpt(fault.token, style);
  }
  if (x.moreOtherFaults > 0) {
    out += fmt::format("{}: and {} more such faults.\n", shownPath(x.path), x.moreOtherFaults);
  }
  return out;
}

// A pair as "from-to", for a column of its own.
std::string pairName(int32_t from, int32_t to) {
  return fmt::format(FMT_COMPILE("{}-{}"), from, to);
}

std::string why(const SelectedPair& p) {
  std::string joined = "joined two groups";
  if (p.merges > 1) joined = fmt::format("joined two groups, {} times (one line each)", p.merges);
  // A pair that did not merge is given as "negative weight" without a test of that flag. One that
  // is merged, negative and free reads "joined two groups; negative weight; a free pair".
  std::string reason = p.merged && p.negative ? joined + "; negative weight"
                       : p.merged             ? joined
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
  // The lines are written into one buffer, not made as strings of their own
  // and copied in: a file can have thousands of lines to charge.
  fmt::memory_buffer lines;
  const auto to = std::back_inserter(lines);
  for (size_t i = 0; i < x.selected.size(); ++i) {
    const SelectedPair& p = x.selected[i];
    fmt::format_to(to, FMT_COMPILE("  {:>2}. {:<7} weight {:>6}  {}\n"), i + 1,
                   pairName(p.from, p.to), p.weight, why(p));
  }
  if (x.selected.empty()) fmt::format_to(to, "  none\n");
  fmt::format_to(to, "\nCharges, one for each edge line:\n");
  int64_t total = 0;
  for (const ChargedLine& c : x.charges) {
    fmt::format_to(to, FMT_COMPILE("  line {:>4}: {:<7} costs {:>6} / {:<6} {:<12}  charged {}\n"),
                   c.fileLine, pairName(c.from, c.to), c.selectedCost, c.unselectedCost,
                   c.selected ? "selected" : "not selected", c.charge);
    total += c.charge;
  }
  if (x.charges.empty()) fmt::format_to(to, "  none\nTotal: 0, no edge line to charge\n");
  out.append(lines.data(), lines.size());
  if (x.charges.empty()) return out;
  std::string sum = fmt::format("the sum of {} charges", x.charges.size());
  if (x.charges.size() <= kSumTerms) {
    sum = std::to_string(x.charges[0].charge);
    for (size_t i = 1; i < x.charges.size(); ++i) {
      const int64_t term = x.charges[i].charge;
      sum += fmt::format(" {} {}", term < 0 ? '-' : '+', std::abs(term));
    }
  }
  return out + fmt::format("Total: {} = {}\n", sum, total);
}

}  // namespace

std::string textReport(const Explanation& x, const TextOptions& options) {
  return textReport(x, findWarnings(x), options);
}

std::string textReport(const Explanation& x, const std::vector<Warning>& warnings,
                       const TextOptions& options) {
  const Style& style = options.color ? kColored : kPlain;
  std::map<WarningKind, uint64_t> ofKind, shown;
  for (const Warning& w : warnings) ++ofKind[w.kind];
  const size_t cap = options.warningsPerKind == 0 ? SIZE_MAX : options.warningsPerKind;
  // The first few of a kind, and after the last of them a line that counts
  // the rest.
  const auto warningLines = [&](const Warning& w) -> std::string {
    const uint64_t count = ++shown[w.kind];
    if (count > cap) return {};
    std::string out = diagnostic(x.path, w.place, false,
                                 fmt::format("{} [{}]", w.message, kindName(w.kind)), style);
    if (count == cap && ofKind[w.kind] > cap) {
      out += fmt::format("{}: and {} more {} warnings (--all-warnings lists them)\n",
                         shownPath(x.path), groupedNumber(ofKind[w.kind] - cap), kindName(w.kind));
    }
    return out;
  };
  // The causes come first and are always shown.
  const auto others =
      std::find_if(warnings.begin(), warnings.end(), [](const Warning& w) { return !w.cause; });
  std::string out;
  for (auto w = warnings.begin(); w != others; ++w) out += warningLines(*w);
  const bool caused = others != warnings.begin();
  out += x.stop ? stopPart(x, caused, style) + otherFaultsPart(x, style) : answerPart(x);
  if (others != warnings.end()) out += "\n";
  for (auto w = others; w != warnings.end(); ++w) out += warningLines(*w);
  if (x.input.cut) {
    out += fmt::format(
        "{}: note: the file is longer than {} MiB: past there no line is shown, and lone LFs "
        "are not counted\n",
        shownPath(x.path), InputCapture::kMaxKept >> 20);
  }
  return out;
}

uint64_t errorCount(const Explanation& x) {
  return x.stop ? 1 + x.otherFaults.size() + x.moreOtherFaults : 0;
}

std::string groupedNumber(uint64_t n) {
  std::string out = std::to_string(n);
  for (size_t i = out.size(); i > 3; i -= 3) out.insert(i - 3, 1, ',');
  return out;
}

std::string summaryLine(const std::string& subject, uint64_t errors, uint64_t warnings) {
  // Plain digits: scripts read this line.
  return fmt::format("{}: {} error{}, {} warning{}\n", subject, errors, errors == 1 ? "" : "s",
                     warnings, warnings == 1 ? "" : "s");
}

}  // namespace pexolin
