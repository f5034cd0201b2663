#include "explain/warnings.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "explain/mends.h"
#include "host/shown_path.h"
#include "network/network_state.h"
#include "textio/convert_token.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The sed script that ends every line in CR LF.
constexpr char kCrLfScript[] = "s/\\r*$/\\r/";

// Adds a warning of `kind` at `place`, its message `format` filled in.
template <typename... Args>
void add(std::vector<Warning>& out, WarningKind kind, std::optional<TextPosition> place,
         fmt::format_string<Args...> format, Args&&... args) {
  out.push_back({kind, place, fmt::format(format, std::forward<Args>(args)...), false});
}

// `path` as one word for a POSIX shell, which the suggested command takes
// for a file name even when the name starts with "-".
std::string shellWord(const std::string& path) {
  std::string word = path.starts_with('-') ? "'./" : "'";
  for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

bool fromStandardInput(const Explanation& x) { return x.path == kStandardInputName; }

// The command that mends the file with `filter` (a shell command that reads
// standard input and writes standard output) into fixed.in; standard input
// has no file to name, so its bytes come through a pipe.
std::string filterCommand(const Explanation& x, const std::string& filter) {
  if (fromStandardInput(x)) return "... | " + filter + " > fixed.in";
  return filter + " < " + shellWord(x.path) + " > fixed.in";
}

// The command that mends the file in place with the sed script `script`, or
// for standard input, into fixed.in.
std::string sedCommand(const Explanation& x, const std::string& script) {
  if (fromStandardInput(x)) return filterCommand(x, "sed '" + script + "'");
  return "sed -i '" + script + "' " + shellWord(x.path);
}

bool converts(std::string_view token) {
  int32_t value = 0;
  return !token.empty() && convertToken(reinterpret_cast<const uint8_t*>(token.data()),
                                        static_cast<uint32_t>(token.size()), &value);
}

// Whether `line` starts with as many blank-separated words as an edge line
// has numbers, each of which reads as a number.
bool looksLikeEdgeLine(std::string_view line) {
  const auto blank = [](char c) { return isBlank(static_cast<uint8_t>(c)); };
  auto at = line.begin();
  for (uint32_t k = 0; k < kEdgeLineNumbers; ++k) {
    const auto start = std::find_if_not(at, line.end(), blank);
    at = std::find_if(start, line.end(), blank);
    if (!converts(line.substr(static_cast<size_t>(start - line.begin()),
                              static_cast<size_t>(at - start)))) {
      return false;
    }
  }
  return true;
}

void byteOrderMark(const Explanation& x, std::vector<Warning>& out) {
  if (!x.input.head.starts_with(kByteOrderMark)) return;
  add(out, WarningKind::ByteOrderMark, TextPosition{1, 1},
      "The file starts with a UTF-8 byte-order mark (bytes EF BB BF): it makes the first token "
      "invalid. Remove it: {}",
      sedCommand(x, R"(1s/^\xEF\xBB\xBF//)"));
}

void lfLineEnds(const Explanation& x, std::vector<Warning>& out) {
  const uint64_t lone = x.input.loneLineFeeds;
  if (lone == 0 || !x.input.firstLoneLineFeed) return;
  const std::string mend =
      fromStandardInput(x) ? "Save the input with CR LF line ends: " + sedCommand(x, kCrLfScript)
                           : fmt::format("Convert the file: {} (or unix2dos {})",
                                         sedCommand(x, kCrLfScript), shellWord(x.path));
  add(out, WarningKind::LfLineEnds, x.input.firstLoneLineFeed,
      "{} in LF alone{}: pexolin takes no lone LF as a line end and reads such lines as one long "
      "line. {}",
      lone == 1 ? std::string("This line ends") : fmt::format("{} lines end", lone),
      lone == 1 ? "" : ", the first here", mend);
}

// Numbers of the load that found no token: at a mark, or at the end; the
// end only where no other warning has said why they ran out (`explained`).
void earlyEnd(const Explanation& x, bool explained, std::vector<Warning>& out) {
  struct Missing {
    uint32_t count = 0;
    const NumberRead* first = nullptr;
  } mark, end;
  for (const NumberRead& n : x.numbers) {
    if (n.reading != Reading::Load || n.length != 0 || !(n.atMark || n.atEnd)) continue;
    Missing& missing = n.atMark ? mark : end;
    if (missing.count++ == 0) missing.first = &n;
  }
  if (mark.first != nullptr) {
    add(out, WarningKind::EndMark, mark.first->position,
        "A Ctrl-Z (byte 26) on this line ends the file for pexolin before all counted numbers "
        "were read: {} number{} read as 0. Remove it: {}",
        mark.count, mark.count == 1 ? "" : "s", filterCommand(x, "tr -d '\\032'"));
  }
  if (end.first == nullptr || explained) return;
  const NumberRead& last = *end.first;
  const bool behind = last.endOfFileLine;
  add(out, WarningKind::EarlyEnd, last.shownPosition(),
      "The file ends {} before all counted numbers were read: {} missing number{} read as 0{}. "
      "Give the header's counts and as many edge lines as it counts, four numbers each.",
      behind ? fmt::format("after line {}", last.lineBefore) : std::string("on this line"),
      end.count, end.count == 1 ? "" : "s",
      x.input.loadBytes == 0 ? " (an empty file reads as 0 nodes and gives NU)" : "");
}

// Lines after the load's end that would read as edge lines.
void trailingData(const Explanation& x, std::vector<Warning>& out) {
  if (!x.loadEnd || !x.edgeLines) return;
  // Only the bytes the load's reading read: pexolin reads nothing more.
  const std::string_view rest = x.input.afterLoad;
  LineCursor lines = x.input.afterLoadStart;
  uint32_t count = 0;
  std::optional<TextPosition> first;
  for (size_t start = 0; start < rest.size();) {
    const size_t end = std::min(rest.find_first_of("\r\n", start), rest.size());
    if (looksLikeEdgeLine(rest.substr(start, end - start)) && ++count == 1) {
      for (const char c : rest.substr(0, start)) lines.take(static_cast<uint8_t>(c));
      first = lines.position(static_cast<uint8_t>(rest[start]));
    }
    start = std::min(rest.size(), end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  if (count == 0) return;
  add(out, WarningKind::TrailingData, first,
      "{}{} line{} from here on, after the last counted edge line, look{} like edge lines, but "
      "pexolin never reads {}: the header counts {} edge line{}; with these it would be {}.",
      // pexolin reads no further than its last block: nor can explain.
      x.input.afterLoadWhole ? "" : "At least ", count, count == 1 ? "" : "s",
      count == 1 ? "s" : "", count == 1 ? "it" : "them", *x.edgeLines, *x.edgeLines == 1 ? "" : "s",
      *x.edgeLines + count);
}

// Tokens of the load that a run of more than kMaxTokenLength bytes was cut
// into.
void longTokens(const Explanation& x, std::vector<Warning>& out) {
  for (const NumberRead& n : x.numbers) {
    if (n.reading != Reading::Load || !n.cut) continue;
    add(out, WarningKind::LongToken, n.position,
        "A run of more than {} non-blank bytes on this line is cut after \"{}\": its rest is read "
        "as the next number. Put blanks between numbers.",
        kMaxTokenLength, escapedBytes(n.token));
  }
}

void hexNumbers(const Explanation& x, std::vector<Warning>& out) {
  for (const NumberRead& n : x.numbers) {
    // A number holds a "$" only where it starts the hexadecimal digits.
    const bool hex = n.token.find('$') != std::string::npos && converts(n.token);
    if (n.reading != Reading::Load || !hex) continue;
    add(out, WarningKind::HexNumber, n.position,
        R"("{}" is read as hexadecimal, as {}; a "$" starts a hexadecimal number.)",
        escapedBytes(n.token), n.value);
  }
}

// Self-loops, repeated pairs and nodes above the count, each kind in file
// order.
void edgeLines(const Explanation& x, std::vector<Warning>& out) {
  std::vector<Warning> repeats, above;
  // Each pair's first line, as 1 + its place in namedLines (0: none yet),
  // at pair.first * (kMaxNodes + 1) + pair.second: named lines hold nodes
  // 1..kMaxNodes only, and a file has up to kMaxEdges of them.
  static_assert(kMaxEdges < UINT16_MAX);
  constexpr size_t kRow = kMaxNodes + 1;
  std::vector<uint16_t> firstLine(kRow * kRow);
  for (const NamedLine& line : x.namedLines) {
    if (line.from == line.to) {
      add(out, WarningKind::SelfLoop, line.place,
          "Edge line {} names node {} twice: a node paired with itself joins nothing, and takes "
          "an edge slot all the same.",
          line.index, line.from);
    }
    const auto pair = std::minmax(line.from, line.to);
    uint16_t& first =
        firstLine[static_cast<size_t>(pair.first) * kRow + static_cast<size_t>(pair.second)];
    if (first == 0) {
      first = static_cast<uint16_t>(&line - x.namedLines.data() + 1);
    } else {
      add(repeats, WarningKind::RepeatedPair, line.place,
          "This edge line repeats the pair {}-{} of line {}: all lines of one pair are charged "
          "by the pair's one selection.",
          pair.first, pair.second, x.namedLines[first - 1u].place.line);
    }
    const int32_t highest = std::max(line.from, line.to);
    if (x.nodeCount && highest > *x.nodeCount) {
      add(above, WarningKind::NodeAboveCount, line.place,
          "Edge line {} names node {}, above the node count {}: such nodes are not part of the "
          "network. The node count may be too low.",
          line.index, highest, *x.nodeCount);
    }
  }
  for (auto* kind : {&repeats, &above}) {
    out.insert(out.end(), std::make_move_iterator(kind->begin()),
               std::make_move_iterator(kind->end()));
  }
}

void notConnected(const Explanation& x, std::vector<Warning>& out) {
  if (x.groups.size() < 2) return;
  std::string groups;
  for (const auto& group : x.groups) {
    groups += fmt::format("{}{{{}}}", groups.empty() ? "" : " ", fmt::join(group, ", "));
  }
  add(out, WarningKind::NotConnected, std::nullopt,
      "The selected pairs do not connect all nodes 1..{}: {} groups remain, {}. Merges with nodes "
      "above the node count ended the selection early.",
      *x.nodeCount, x.groups.size(), groups);
}

// pexolin charges from its second reading, so a second reading that did not
// find the first one's bytes makes the total another file's.
void readTwice(const Explanation& x, std::vector<Warning>& out) {
  if (!x.loadEnd || !x.input.chargeEnd || !x.input.changed) return;
  if (*x.input.chargeEnd == 0 && *x.loadEnd > 0) {
    add(out, WarningKind::NotReadTwice, std::nullopt,
        "The input could not be read twice: pexolin reads it once to select the pairs and again "
        "to charge the lines, and the second reading found nothing (a pipe or a FIFO gives its "
        "bytes only once), so every edge line was charged 0 and the answer is not this file's. "
        "Save the input to a plain file and give that: cat > saved.in, then pexolin-explain "
        "saved.in");
    return;
  }
  add(out, WarningKind::ChangedBetweenReadings, std::nullopt,
      "The file changed between pexolin's two readings: the pairs were selected from the first "
      "and the lines charged from the second, so the answer is neither one's. Leave the file "
      "alone while pexolin runs.");
}

// Statements of the load whose numbers came from more than one line, as
// skipLine ends lines: a line that holds too few numbers takes the rest from
// the next one, and the rest of that one is skipped.
void shortLines(const Explanation& x, std::vector<Warning>& out) {
  for (auto group = x.numbers.begin(), next = group; group != x.numbers.end(); group = next) {
    const NumberRead& first = *group;
    next = std::find_if(group, x.numbers.end(), [&](const NumberRead& n) {
      return n.reading != first.reading || n.line != first.line;
    });
    if (first.reading != Reading::Load || first.length == 0) continue;
    // The first number read from a line after the statement's first.
    const auto borrowed = std::find_if(group + 1, next, [&](const NumberRead& n) {
      return n.length != 0 && n.readerLine != first.readerLine;
    });
    if (borrowed == next) continue;
    const auto held = static_cast<size_t>(borrowed - group);
    const bool header = first.line == 0;
    const size_t wanted = header ? kHeaderNumbers : kEdgeLineNumbers;
    add(out, WarningKind::ShortLine, first.position,
        "{} holds {} number{}, not {}: pexolin reads the {} missing from the next line (\"{}\" on "
        "line {}) and skips the rest of that line. Give {} {} numbers.",
        header ? "The header line" : "This edge line", held, held == 1 ? "" : "s", wanted,
        wanted - held, escapedBytes(borrowed->token), borrowed->position.line,
        header ? "the header line" : "every edge line", wanted);
  }
}

// UTF-16 text: two bytes a character, of which one is 0 for plain ASCII.
// pexolin takes the zero bytes for blanks, and a byte-order mark for a bad
// token; a text editor shows none of it.
void utf16(const Explanation& x, std::vector<Warning>& out) {
  const auto form = utf16Form(x.input.head);
  if (!form) return;
  const std::string iconv = fmt::format("iconv -f {} -t UTF-8", form->marked      ? "UTF-16"
                                                                : form->bigEndian ? "UTF-16BE"
                                                                                  : "UTF-16LE");
  add(out, WarningKind::Utf16, TextPosition{1, 1},
      "The file is UTF-16 text: pexolin reads plain ASCII bytes, takes the zero bytes between "
      "them for blanks and a byte-order mark for a bad token, and ends no line at an LF. Convert "
      "the file: {} | sed '{}' > fixed.in",
      fromStandardInput(x) ? "... | " + iconv : iconv + " " + shellWord(x.path), kCrLfScript);
}

// Whether `w` explains the stop of `x`: the one warning a user must act on
// first. Among several, the first that does.
bool explainsStop(const Explanation& x, const Warning& w) {
  const StopFacts& stop = *x.stop;
  const bool secondReading = stop.text != nullptr && stop.text->reading == Reading::Charge;
  const Explains explains = infoOf(w.kind).explains;
  if (explains == Explains::SecondReadingStop) return secondReading;
  if (secondReading) return false;
  const bool emptyToken = stop.token && stop.token->length == 0;
  switch (explains) {
    case Explains::StopInHead:
      return emptyToken || (stop.token && stop.token->offset < InputCapture::kHead);
    case Explains::StopAfterIt:
      return stop.token && stop.token->line != 0 && w.place && w.place->line <= stop.position.line;
    case Explains::MissingNumber:
      return emptyToken;
    case Explains::None:
    case Explains::SecondReadingStop:
      break;
  }
  return false;
}

}  // namespace

const WarningKindInfo& infoOf(WarningKind kind) {
  using enum WarningKind;
  using enum Explains;
  // In the order of the enum.
  static constexpr WarningKindInfo kKinds[] = {
      {NotReadTwice, "not-read-twice", true, SecondReadingStop},
      {ChangedBetweenReadings, "changed-between-readings", true, SecondReadingStop},
      {Utf16, "utf-16", true, StopInHead},
      {LfLineEnds, "lf-line-ends", true, MissingNumber},
      {ByteOrderMark, "byte-order-mark", true, StopInHead},
      {ShortLine, "short-line", true, StopAfterIt},
      {EndMark, "end-mark", true, MissingNumber},
      {EarlyEnd, "early-end", true, MissingNumber},
      {TrailingData, "trailing-data", true, None},
      {LongToken, "long-token", true, None},
      {HexNumber, "hex-number", false, None},
      {SelfLoop, "self-loop", false, None},
      {RepeatedPair, "repeated-pair", false, None},
      {NodeAboveCount, "node-above-count", false, None},
      {NotConnected, "not-connected", false, None},
  };
  static_assert(std::size(kKinds) == static_cast<size_t>(NotConnected) + 1);
  return kKinds[static_cast<size_t>(kind)];
}

std::vector<Warning> findWarnings(const Explanation& x) {
  // Each finder adds its kinds in file order, and they are called in the
  // order of the kinds.
  std::vector<Warning> out;
  readTwice(x, out);
  utf16(x, out);
  // The conversion of UTF-16 text mends its line ends and its mark too.
  if (out.empty() || out.back().kind != WarningKind::Utf16) {
    lfLineEnds(x, out);
    byteOrderMark(x, out);
  }
  shortLines(x, out);
  // Numbers that ran out because of a line end pexolin does not see, or of
  // a short line, need no word of their own, and no advice to add lines.
  const bool explained = std::any_of(out.begin(), out.end(), [](const Warning& w) {
    return w.kind == WarningKind::Utf16 || w.kind == WarningKind::LfLineEnds ||
           w.kind == WarningKind::ShortLine;
  });
  earlyEnd(x, explained, out);
  trailingData(x, out);
  longTokens(x, out);
  hexNumbers(x, out);
  edgeLines(x, out);
  notConnected(x, out);
  if (x.stop) {
    const auto cause =
        std::find_if(out.begin(), out.end(), [&](const Warning& w) { return explainsStop(x, w); });
    if (cause != out.end()) cause->cause = true;
  } else {
    for (Warning& w : out) w.cause = infoOf(w.kind).skewsTotal;
  }
  std::stable_partition(out.begin(), out.end(), [](const Warning& w) { return w.cause; });
  return out;
}

}  // namespace pexolin
