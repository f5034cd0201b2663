/*
 * Turns a place where a run can stop, and the error number found there, into sentences for the
 * user. A constant table holds patterns for each site. On first use they are joined with the
 * site's row from findCheckSite, which supplies the reading, the field and the range, and the
 * names in braces are filled in. The edge line's index is the exception: it stays open until a
 * caller asks for the words of one stop. Advice and stop sentences are then chosen by the error
 * number and the form of the token at fault.
 */
#include "explain/site_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "host/file_names.h"
#include "host/host_errors.h"
#include "host/shown_path.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

// Texts may name, in braces: {line}, the edge line's index; {lo} and {hi},
// the ends of the values that pass at the site; {nodes}, the range of a
// node; {cost}, the range of a cost; {maxNodes} and {maxEdges}, the sizes of
// the node and edge tables; {maxToken}, the longest token; {result}, the
// result file's name.
constexpr char kChangedMend[] = "leave the input file alone while pexolin runs";
// These patterns end without a full stop, because the callers put one after the mend and the
// causes when they print them.
constexpr char kNumbersOnly[] =
    "write numbers only: decimal (7, -3, +5) or hexadecimal after \"$\" ($1f, -$10), "
    "at most {maxToken} bytes each, separated by blanks";
constexpr char kBadTokenCause[] =
    "a word, a stray sign or dot, a byte-order mark, a byte above 127, or a failed read";
constexpr char kDeviceCause[] = "a failure of the device or the file system";
constexpr char kDeviceMend[] = "check the device the file lies on";
constexpr char kEdgeCountMend[] =
    "write the number of edge lines, at most {maxEdges}, second on the header line";
constexpr char kNodeCountMend[] = "write the number of nodes, at most {maxNodes}";
constexpr char kNodeMend[] = "name nodes {nodes}";
constexpr char kCostMend[] = "write costs within {cost}";
constexpr char kMissingLineMend[] =
    "name nodes {nodes}, and give as many edge lines as the header's edge count says";

// What each site checks, in words; `allowed`, where set, says how the
// values that pass read (else they read as the site's range).
struct Words {
  // Needs a row that findCheckSite can find, because textOf dereferences its result.
  Site site;
  const char* checked;
  const char* causes;
  const char* mend;
  // Left null, textOf chooses: "numbers" for a statement, "{lo}..{hi}" for the other checks, and
  // an empty string for a file operation.
  const char* allowed = nullptr;
};

// A table check that no input reaches: the load has refused it first.
constexpr Words unreachable(Site site, const char* checked) {
  return {site, checked, "none on any input: the load refuses everything that would fail here",
          "none in the input; this would be a fault of pexolin itself"};
}

// A check of the second reading, which the first has already passed on the
// same bytes.
constexpr Words secondReading(Site site, const char* checked) {
  // `allowed` stays unset here, so textOf picks it by the kind of check, as it does for a row
  // written out in full.
  return {site, checked, "the file changed between the two readings of one run", kChangedMend};
}

// The lookup goes by `site`, so the order of rows is free, but of two rows for one site the first
// would win. The first call of siteText fills the patterns of the whole table, so a name in braces
// that fill does not supply makes fmt throw there, whichever site was asked for. Keep {line} to
// `checked`: the other texts are not formatted a second time, and would show it as it stands.
const Words kWords[] = {
    {Site::LoadOpen, "opening the input file",
     "the file does not exist, may not be read, or is no file",
     "give the path of an existing, readable file"},
    {Site::LoadNodeCount, "the node count (the first number of the header line)",
     "a negative or very large first number",
     "write the number of nodes, 0..{maxNodes}, first on the header line"},
    {Site::LoadEdgeCount, "the edge count (the second number of the header line)",
     "a negative or very large second number", kEdgeCountMend},
    {Site::LoadHeader, "reading the header line", kBadTokenCause, kNumbersOnly},
    {Site::LoadEdgeBound, "the edge count (as the number of edge lines to read)",
     "an edge count above {hi}", kEdgeCountMend},
    {Site::LoadSlot, "the edge count (as edge lines that each need a slot in the edge table)",
     "an edge count above {hi}",
     "keep to {hi} edge lines at most, and make the edge count their number", "at most {hi}"},
    {Site::LoadFrom, "the first node of edge line {line} (as read)",
     "a node number above {hi} or below {lo}", kNodeMend, "{lo}..{hi} (and a node is {nodes})"},
    {Site::LoadTo, "the second node of edge line {line} (as read)",
     "a node number above {hi} or below {lo}", kNodeMend, "{lo}..{hi} (and a node is {nodes})"},
    {Site::LoadSelectedCost, "the selected cost (third number) of edge line {line}",
     "a cost beyond 16 bits", kCostMend},
    {Site::LoadUnselectedCost, "the unselected cost (fourth number) of edge line {line}",
     "a cost beyond 16 bits", kCostMend},
    {Site::LoadEdgeLine, "reading edge line {line}", kBadTokenCause, kNumbersOnly},
    {Site::LoadMarkFrom, "the first node of edge line {line} (checked once the whole line is read)",
     "node 0 or a node above {hi}; a missing edge line reads as 0 0, as do the edge "
     "lines of a file whose lines end in LF alone",
     kMissingLineMend},
    {Site::LoadMarkTo, "the second node of edge line {line} (checked once the whole line is read)",
     "node 0 or a node above {hi}; a missing edge line reads as 0 0", kMissingLineMend},
    {Site::LoadClose, "closing the input file", kDeviceCause, kDeviceMend},
    {Site::LoadNodeBound, "the node count (as the bound of the free-pair loop)",
     "a node count above {hi}", kNodeCountMend},
    {Site::CompletionNode, "the node count (against the node table, when the free pairs are added)",
     "a node count above {hi}", kNodeCountMend},
    {Site::CompletionSlot,
     "the edge lines and the free pairs together in the edge table (a free pair for every "
     "pair that no line names)",
     "lines that repeat a pair, name one node twice or name a node above the node count: "
     "each takes a slot and saves no free pair",
     "drop repeated pairs and lines that name one node twice, or raise the node count to "
     "the highest node named",
     "at most {hi}"},
    unreachable(Site::OrderSlots, "the edge count within the edge table (in the ordering)"),
    unreachable(Site::SelectSlots, "the edge count within the edge table (in the selection)"),
    unreachable(Site::SelectLabel, "the node count within the label table (in the selection)"),
    unreachable(Site::SelectFrom, "the first node of an edge (in the merge scan)"),
    unreachable(Site::SelectTo, "the second node of an edge (in the merge scan)"),
    unreachable(Site::SelectNegativeFrom, "the first node of a negative edge (in the selection)"),
    unreachable(Site::SelectNegativeTo, "the second node of a negative edge (in the selection)"),
    {Site::ChargeOpen, "opening the input file the second time",
     "the file was removed, renamed or made unreadable during the run", kChangedMend},
    secondReading(Site::ChargeNodeCount, "the node count (read the second time)"),
    secondReading(Site::ChargeEdgeCount, "the edge count (read the second time)"),
    secondReading(Site::ChargeHeader, "reading the header line the second time"),
    secondReading(Site::ChargeFrom, "the first node of edge line {line} (read the second time)"),
    secondReading(Site::ChargeTo, "the second node of edge line {line} (read the second time)"),
    secondReading(Site::ChargeSelectedCost,
                  "the selected cost of edge line {line} (read the second time)"),
    secondReading(Site::ChargeUnselectedCost,
                  "the unselected cost of edge line {line} (read the second time)"),
    secondReading(Site::ChargeEdgeLine, "reading edge line {line} the second time"),
    secondReading(Site::ChargePairTo,
                  "the second node of edge line {line} (in the second reading, once the line "
                  "is read)"),
    secondReading(Site::ChargePairFrom,
                  "the first node of edge line {line} (in the second reading, once the line "
                  "is read)"),
    {Site::ChargeClose, "closing the input file the second time", kDeviceCause, kDeviceMend},
    {Site::ResultCreate, "creating the result file {result}",
     "a read-only {result} or current directory, or a full disk",
     "make the current directory and {result} writable"},
    {Site::ResultClose, "writing and closing the result file {result}",
     "a full disk, a disk quota or a file-size limit", "free some disk space or raise the limit"},
};

// Derives the token to quote from the kind of check, so the table above need not repeat it.
FaultToken faultOf(const CheckSite& c) {
  switch (c.check) {
    case Check::FileStatus:
    case Check::Table:
      return FaultToken::None;
    case Check::Statement:
      return FaultToken::BadToken;
    case Check::Value:
      return FaultToken::Checked;
    // Both kinds test a number that was read earlier, so it has to be found again through the
    // site's field.
    case Check::LineValue:
    case Check::Bound:
      return FaultToken::Field;
  }
  // The switch has no default, which lets a compiler warn when a Check is added without a case.
  // This return serves a value that matches no case.
  return FaultToken::None;
}

// The values that pass at `c`: a count taken as a bound passes up to the
// bound's top, from the bottom of its own range as read.
Range passingRange(const CheckSite& c) {
  if (c.check != Check::Bound) return c.range;
  // A site that checks a bound needs a value check for the same reading and field, since the
  // result is dereferenced.
  const Range read = valueCheckOf(c.reading, c.field)->range;
  // The bottom of the bound's own range is not used. For example, a count read within 0..500 and
  // then bound by 1..100 passes at 0..100.
  return {read.lo, std::min(read.hi, c.range.hi)};
}

std::string rangeWords(Range range) { return fmt::format("{}..{}", range.lo, range.hi); }

// `pattern` with the names of the texts filled in, "{line}" kept for the
// line the words are about.
std::string fill(const char* pattern, Range passing) {
  // Each pattern gets the full set of names, and fmt ignores those it does not use. {lo} and {hi}
  // belong to the site at hand, while the node, cost and table limits come from fixed sites and so
  // read the same in all texts. The line's name is replaced by itself: fmt does not scan inserted
  // text again, so "{line}" survives for checkedWords to fill.
  return fmt::format(fmt::runtime(pattern), fmt::arg("lo", passing.lo), fmt::arg("hi", passing.hi),
                     fmt::arg("nodes", rangeWords(rangeOf(Site::LoadMarkFrom))),
                     fmt::arg("cost", rangeWords(rangeOf(Site::LoadSelectedCost))),
                     fmt::arg("maxNodes", rangeOf(Site::CompletionNode).hi),
                     fmt::arg("maxEdges", rangeOf(Site::LoadSlot).hi),
                     fmt::arg("maxToken", kMaxTokenLength), fmt::arg("result", kResultFileName),
                     fmt::arg("line", "{line}"));
}

SiteText textOf(const Words& words) {
  const CheckSite& c = *findCheckSite(words.site);
  const Range passing = passingRange(c);
  const char* allowed = words.allowed;
  // A file operation without words of its own keeps the null, which becomes an empty `allowed`
  // below.
  if (allowed == nullptr && c.check != Check::FileStatus) {
    allowed = c.check == Check::Statement ? "numbers" : "{lo}..{hi}";
  }
  // The values follow the order of the fields in SiteText, so a change there must be made here
  // too.
  return {words.site,
          c.reading,
          faultOf(c),
          c.field,
          fill(words.checked, passing),
          allowed == nullptr ? "" : fill(allowed, passing),
          fill(words.causes, passing),
          fill(words.mend, passing)};
}

// Whether a stop with `number` on `token` is on a token with the form of a
// number (a sign, then decimal digits or "$" and hexadecimal ones), which
// the reader can refuse only for its size.
bool tooLarge(uint8_t number, std::optional<std::string_view> token) {
  // Other error numbers do not refuse a token for its form or size, so the token is not looked at.
  if (number != kBadNumber || !token) return false;
  std::string_view digits = *token;
  // Only one sign is dropped. "-$10" leaves the hexadecimal digits "10" and counts as a number,
  // while "+-5" leaves "-5" and does not.
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  const bool hex = digits.starts_with('$');
  if (hex) digits.remove_prefix(1);
  // The test for empty is needed because all_of is true of no digits, and a lone "-" or "$" would
  // pass as too large. The character is taken as unsigned because isdigit and isxdigit are
  // undefined for negative values.
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
    return hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
  });
}

}  // namespace

const SiteText* siteText(Site site) {
  // Built once, on the first call, and not changed afterwards, so the pointers returned stay valid
  // and callers may keep them.
  static const std::vector<SiteText> all = [] {
    std::vector<SiteText> out;
    std::transform(std::begin(kWords), std::end(kWords), std::back_inserter(out), textOf);
    return out;
  }();
  const auto text =
      std::find_if(all.begin(), all.end(), [site](const SiteText& t) { return t.site == site; });
  return text == all.end() ? nullptr : &*text;
}

// The order of the tests matters: the size of a number first, then a failed read, and the site's
// own text only when neither applies. The pointers returned lead to literals, to a static string
// or into `text`, so the advice must not outlive `text`.
Advice adviceFor(const SiteText& text, uint8_t number, std::optional<std::string_view> token) {
  if (tooLarge(number, token)) {
    // The pattern names neither {lo} nor {hi}, so an empty range will do. The string is static
    // because the advice holds only a pointer to it.
    static const std::string mend = fill("write nodes {nodes} and costs within {cost}", {});
    return {"a number beyond 32 bits, or a count or cost with too many digits", mend.c_str()};
  }
  // The site's text speaks of bad tokens, which is wrong for a read that failed. At the header
  // line, 106 gets the advice on numbers, but 162 gets this one.
  if (text.fault == FaultToken::BadToken && number != kBadNumber) {
    return {"the file is no plain file (a directory, say), or its device failed",
            "give the path of a readable plain file, and check the device it lies on"};
  }
  return {text.causes.c_str(), text.mend.c_str()};
}

std::string errorNumberText(uint8_t number) {
  // A number without words of its own is taken as an errno value of the host and described by
  // strerror.
  if (const char* words = errorNumberWords(number)) return words;
  return fmt::format("this host's error {}: {}", number, std::strerror(number));
}

std::string checkedWords(const SiteText& text, uint32_t line) {
  // The second filling of the pattern. Texts about the header or a file do not name {line}, and
  // fmt then ignores the argument.
  return fmt::format(fmt::runtime(text.checked), fmt::arg("line", line));
}

// Goes from the most specific sentence to the most general: a number too large, a token that is no
// number, a value out of range, and last any other failure with its error number.
std::string stopWords(const SiteText& text, uint8_t number, uint32_t line,
                      std::optional<int32_t> value, std::optional<std::string> token) {
  std::string checked = checkedWords(text, line);
  // Needs a text that is not empty. The cast keeps toupper defined for bytes above 127.
  checked[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(checked[0])));
  // This must come before the next test, which would call a token such as "99999999999" no number
  // at all.
  if (tooLarge(number, token)) {
    // Nine digits reach 999999999, which fits in a signed 32-bit number. Ten can pass its top,
    // 2147483647.
    return fmt::format(
        "{}: the number \"{}\" is too large: pexolin takes numbers of 32 bits, "
        "and nine decimal digits at most are always safe.",
        checked, escapedBytes(*token));
  }
  // Without a token there is nothing to quote, and the stop falls through to the general sentence
  // at the end.
  if (number == kBadNumber && token) {
    return fmt::format("{}: the token \"{}\" is not a number.", checked, escapedBytes(*token));
  }
  if (number == kRangeError) {
    // For example, with 0..100 allowed and 101 found, this ends in "must be 0..100; it is 101."
    if (value) return fmt::format("{} must be {}; it is {}.", checked, text.allowed, *value);
    return fmt::format("{} must be {}; here it is not.", checked, text.allowed);
  }
  // The number is padded to three digits, so 2 is shown as 002.
  return fmt::format("{} failed: {} (error {:03}).", checked, errorNumberText(number), number);
}

}  // namespace pexolin
