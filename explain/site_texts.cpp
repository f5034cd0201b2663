/*
 * Turns the place and the error number of a stop into words: what was checked, what was allowed,
 * the likely cause and what to do about it. A constant table holds one row per place, and siteText
 * finds the row that the other functions are given. stopWords builds the sentence about the fault,
 * with checkedWords filling in the edge line and errorNumberText wording the failures that are
 * neither a bad token nor a value out of range. adviceFor picks cause and remedy. Both ask
 * isTooLarge about a refused token, so that the sentence and the advice tell the same story.
 */
#include "explain/site_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

#include "explain/byte_text.h"
#include "host/host_errors.h"

namespace pexolin {
namespace {

constexpr Reading L = Reading::Load;
// The rows of this second reading include those for the result file, which is written in the same
// phase.
constexpr Reading C = Reading::Charge;

constexpr char kNoInputCause[] =
    "none on any input: the load refuses everything that would fail here";
// The input cannot be blamed for a check that the load has made unreachable, so the advice does
// not send the user back to the file.
constexpr char kNoInputMend[] = "none in the input; this would be a fault of pexolin itself";
constexpr char kChangedCause[] = "the file changed between the two readings of one run";
constexpr char kChangedMend[] = "leave the input file alone while pexolin runs";
// Shared by the header and the edge lines, whose rows name no range of their own but ask for
// "numbers".
constexpr char kNumbersOnly[] =
    "write numbers only: decimal (7, -3, +5) or hexadecimal after \"$\" ($1f, -$10), "
    "at most 32 bytes each, separated by blanks";
constexpr char kBadTokenCause[] =
    "a word, a stray sign or dot, a byte-order mark, a byte above 127, or a failed read";
constexpr char kDeviceCause[] = "a failure of the device or the file system";
constexpr char kDeviceMend[] = "check the device the file lies on";
// Shared by two checks with different bounds: -1 fails 0..65535 as it is read, 40000 passes that
// and fails 0..32767 as the number of lines to read. Both bounds lie far above the 5000 slots of
// the table, so the advice names 5000; a count of 6000 gets past both and fails at the slot.
constexpr char kEdgeCountMend[] =
    "write the number of edge lines, at most 5000, second on the header line";

// A table check that no input reaches: the load has refused it first.
constexpr SiteText unreachable(Site site, const char* checked, const char* allowed) {
  // No token is named, since no number of the file could be shown as the culprit.
  return {site, L, FaultToken::None, checked, allowed, kNoInputCause, kNoInputMend};
}

// A check of the second reading, which the first has already passed on the
// same bytes.
constexpr SiteText secondReading(Site site, FaultToken fault, const char* checked,
                                 const char* allowed) {
  // Cause and remedy are fixed here because unchanged bytes would pass again; the rows differ in
  // their place, the token at fault and the words. The ranges may be wider than in the load: a
  // node is read within 0..65535 here, and 1..100 is checked once its line is complete.
  return {site, C, fault, checked, allowed, kChangedCause, kChangedMend};
}

// The columns are place, reading, token at fault, what is checked, what is allowed, causes and
// remedy. The fourth is a format string in which {line} stands for the edge line, so another brace
// there would be taken as a field; the last three are used as they stand. An empty range marks a
// step that can fail but compares no value, such as opening a file. A new Site needs a row here,
// or siteText returns null for it.
const SiteText kTexts[] = {
    {Site::LoadOpen, L, FaultToken::None, "opening the input file", "",
     "the file does not exist, may not be read, or is no file",
     "give the path of an existing, readable file"},
    {Site::LoadNodeCount, L, FaultToken::Checked,
     "the node count (the first number of the header line)", "0..65535",
     "a negative or very large first number",
     "write the number of nodes, 0..100, first on the header line"},
    {Site::LoadEdgeCount, L, FaultToken::Checked,
     "the edge count (the second number of the header line)", "0..65535",
     "a negative or very large second number", kEdgeCountMend},
    {Site::LoadHeader, L, FaultToken::BadToken, "reading the header line", "numbers",
     kBadTokenCause, kNumbersOnly},
    {Site::LoadEdgeBound, L, FaultToken::EdgeCount,
     "the edge count (as the number of edge lines to read)", "0..32767",
     "an edge count above 32767", kEdgeCountMend},
    {Site::LoadSlot, L, FaultToken::EdgeCount,
     "the edge count (as edge lines that each need a slot in the edge table)", "at most 5000",
     "an edge count above 5000",
     "keep to 5000 edge lines at most, and make the edge count their number"},
    {Site::LoadFrom, L, FaultToken::Checked, "the first node of edge line {line} (as read)",
     "0..255 (and a node is 1..100)", "a node number above 255 or below 0", "name nodes 1..100"},
    {Site::LoadTo, L, FaultToken::Checked, "the second node of edge line {line} (as read)",
     "0..255 (and a node is 1..100)", "a node number above 255 or below 0", "name nodes 1..100"},
    {Site::LoadSelectedCost, L, FaultToken::Checked,
     "the selected cost (third number) of edge line {line}", "-32768..32767",
     "a cost beyond 16 bits", "write costs within -32768..32767"},
    {Site::LoadUnselectedCost, L, FaultToken::Checked,
     "the unselected cost (fourth number) of edge line {line}", "-32768..32767",
     "a cost beyond 16 bits", "write costs within -32768..32767"},
    {Site::LoadEdgeLine, L, FaultToken::BadToken, "reading edge line {line}", "numbers",
     kBadTokenCause, kNumbersOnly},
    {Site::LoadMarkFrom, L, FaultToken::From,
     "the first node of edge line {line} (checked once the whole line is read)", "1..100",
     "node 0 or a node above 100; a missing edge line reads as 0 0, as do the edge "
     "lines of a file whose lines end in LF alone",
     "name nodes 1..100, and give as many edge lines as the header's edge count says"},
    {Site::LoadMarkTo, L, FaultToken::To,
     "the second node of edge line {line} (checked once the whole line is read)", "1..100",
     "node 0 or a node above 100; a missing edge line reads as 0 0",
     "name nodes 1..100, and give as many edge lines as the header's edge count says"},
    {Site::LoadClose, L, FaultToken::None, "closing the input file", "", kDeviceCause, kDeviceMend},
    {Site::LoadNodeBound, L, FaultToken::NodeCount,
     "the node count (as the bound of the free-pair loop)", "0..32767", "a node count above 32767",
     "write the number of nodes, at most 100"},
    {Site::CompletionNode, L, FaultToken::NodeCount,
     "the node count (against the node table, when the free pairs are added)", "0..100",
     "a node count above 100", "write the number of nodes, at most 100"},
    {Site::CompletionSlot, L, FaultToken::None,
     "the edge lines and the free pairs together in the edge table (a free pair for every "
     "pair that no line names)",
     "at most 5000",
     "lines that repeat a pair, name one node twice or name a node above the node count: "
     "each takes a slot and saves no free pair",
     "drop repeated pairs and lines that name one node twice, or raise the node count to "
     "the highest node named"},
    unreachable(Site::OrderSlots, "the edge count within the edge table (in the ordering)",
                "0..5000"),
    unreachable(Site::SelectSlots, "the edge count within the edge table (in the selection)",
                "0..5000"),
    unreachable(Site::SelectLabel, "the node count within the label table (in the selection)",
                "1..100"),
    unreachable(Site::SelectFrom, "the first node of an edge (in the merge scan)", "1..100"),
    unreachable(Site::SelectTo, "the second node of an edge (in the merge scan)", "1..100"),
    unreachable(Site::SelectNegativeFrom, "the first node of a negative edge (in the selection)",
                "1..100"),
    unreachable(Site::SelectNegativeTo, "the second node of a negative edge (in the selection)",
                "1..100"),
    {Site::ChargeOpen, C, FaultToken::None, "opening the input file the second time", "",
     "the file was removed, renamed or made unreadable during the run", kChangedMend},
    secondReading(Site::ChargeNodeCount, FaultToken::Checked,
                  "the node count (read the second time)", "0..65535"),
    secondReading(Site::ChargeEdgeCount, FaultToken::Checked,
                  "the edge count (read the second time)", "0..65535"),
    secondReading(Site::ChargeHeader, FaultToken::BadToken,
                  "reading the header line the second time", "numbers"),
    secondReading(Site::ChargeFrom, FaultToken::Checked,
                  "the first node of edge line {line} (read the second time)", "0..65535"),
    secondReading(Site::ChargeTo, FaultToken::Checked,
                  "the second node of edge line {line} (read the second time)", "0..65535"),
    secondReading(Site::ChargeSelectedCost, FaultToken::Checked,
                  "the selected cost of edge line {line} (read the second time)", "-32768..32767"),
    secondReading(Site::ChargeUnselectedCost, FaultToken::Checked,
                  "the unselected cost of edge line {line} (read the second time)",
                  "-32768..32767"),
    secondReading(Site::ChargeEdgeLine, FaultToken::BadToken,
                  "reading edge line {line} the second time", "numbers"),
    secondReading(Site::ChargePairTo, FaultToken::To,
                  "the second node of edge line {line} (in the second reading, once the line "
                  "is read)",
                  "1..100"),
    secondReading(Site::ChargePairFrom, FaultToken::From,
                  "the first node of edge line {line} (in the second reading, once the line "
                  "is read)",
                  "1..100"),
    {Site::ChargeClose, C, FaultToken::None, "closing the input file the second time", "",
     kDeviceCause, kDeviceMend},
    {Site::ResultCreate, C, FaultToken::None, "creating the result file pexolin.out", "",
     "a read-only pexolin.out or current directory, or a full disk",
     "make the current directory and pexolin.out writable"},
    {Site::ResultClose, C, FaultToken::None, "writing and closing the result file pexolin.out", "",
     "a full disk, a disk quota or a file-size limit", "free some disk space or raise the limit"},
};

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run. A place without a
// row gives null, which the caller has to check; if a place had two rows, the first would win.
const SiteText* siteText(Site site) {
  for (const SiteText& text : kTexts) {
    if (text.site == site) return &text;
  }
  return nullptr;
}

Advice adviceFor(const SiteText& text, uint8_t number, std::optional<std::string_view> token) {
  // The size of a number comes first, as the causes in a row for bad tokens speak of stray words
  // and signs. "3000000000" gets this advice, while "5x" falls through to the words of its row.
  if (number == kBadNumber && token && isTooLarge(*token)) {
    return {"a number beyond 32 bits, or a count or cost with too many digits",
            "write nodes 1..100 and costs within -32768..32767"};
  }
  // At a place that reads numbers, any other error number means that the read itself failed, so
  // advice on how to write numbers would mislead.
  if (text.fault == FaultToken::BadToken && number != kBadNumber) {
    return {"the file is no plain file (a directory, say), or its device failed",
            "give the path of a readable plain file, and check the device it lies on"};
  }
  return {text.causes, text.mend};
}

std::string errorNumberText(uint8_t number) {
  // The numbers listed here get their fixed words before the host is asked, so a host error with
  // the same number is worded like these.
  switch (number) {
    case 2:
      return "the file does not exist";
    case 5:
      return "access denied";
    case kShortWrite:
      return "the disk is full, or fewer bytes were written than asked";
    case kBadNumber:
      return "a token that is not a valid number";
    case 150:
      return "the device is write-protected (a read-only file system)";
    case 152:
      return "the device is not ready";
    case 162:
      return "an input/output error of the device";
    case kRangeError:
      return "a value outside the range of its field";
    default:
      // Any other number is the host's own error number, passed on as it is.
      return fmt::format("this host's error {}: {}", number, std::strerror(number));
  }
}

// Looks at the form of a token and never at its size: "7" gives true as well. The answer means
// "too large" only for a token already refused as a bad number, because a well-formed number has
// no other reason to be refused. "3000000000" and "-$1F" give true, "5x" and "--5" false.
bool isTooLarge(std::string_view token) {
  // One sign is dropped at most, and it has to stand before the dollar sign; in "$-1" the minus is
  // no hexadecimal digit and gives false.
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  const bool hex = !token.empty() && token[0] == '$';
  if (hex) token.remove_prefix(1);
  // A bare "-" or "$" has nothing left here, and all_of is true for an empty range, so without
  // this line a stray sign would be called a number that is too large.
  if (token.empty()) return false;
  return std::all_of(token.begin(), token.end(), [hex](char c) {
    // The character functions are undefined for negative values, and a byte above 127 is negative
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return hex ? std::isxdigit(byte) != 0 : std::isdigit(byte) != 0;
  });
}

// The line is the number of the edge line, not of the line in the file, which is one higher behind
// the header. fmt::runtime is needed because the format comes from the table and is not known when
// compiling; a row without {line} ignores the argument.
std::string checkedWords(const SiteText& text, uint32_t line) {
  return fmt::format(fmt::runtime(text.checked), fmt::arg("line", line));
}

std::string stopWords(const SiteText& text, uint8_t number, uint32_t line,
                      std::optional<int32_t> value, std::optional<std::string> token) {
  std::string checked = checkedWords(text, line);
  // The words of the table start in lower case so that they also fit inside a sentence; here they
  // open one.
  checked[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(checked[0])));
  // Has to come before the next test, which would accept the same token and call it no number.
  // Nine decimal digits reach 999999999, below the 2147483647 of a signed 32-bit number, while ten
  // can exceed it, as 3000000000 does.
  if (number == kBadNumber && token && isTooLarge(*token)) {
    return fmt::format(
        "{}: the number \"{}\" is too large: pexolin takes numbers of 32 bits, "
        "and nine decimal digits at most are always safe.",
        checked, escapedBytes(*token));
  }
  if (number == kBadNumber && token) {
    return fmt::format("{}: the token \"{}\" is not a number.", checked, escapedBytes(*token));
  }
  if (number == kRangeError) {
    if (value) return fmt::format("{} must be {}; it is {}.", checked, text.allowed, *value);
    return fmt::format("{} must be {}; here it is not.", checked, text.allowed);
  }
  // Everything else ends here, also a bad number for which no token is known. The error number is
  // padded to three digits, so 2 is shown as 002.
  return fmt::format("{} failed: {} (error {:03}).", checked, errorNumberText(number), number);
}

}  // namespace pexolin
