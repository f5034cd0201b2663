#include "explain/explanation.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include "frame/run_state.h"
#include "host/host_errors.h"
#include "host/path_file_system.h"
#include "network/input_file.h"
#include "network/network_state.h"
#include "textio/convert_token.h"
#include "textio/line_of_four.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

struct Mark {
  uint8_t from, to;
  int32_t weight;
};

// Whether the kept `bytes` hold the line at `offset`: past kMaxKept they do
// not; at the end of a file they do, as far as it goes.
bool holdsLine(const std::vector<uint8_t>& bytes, uint64_t offset) {
  return offset < bytes.size() || (offset == bytes.size() && offset < InputCapture::kMaxKept);
}

// Writes down what the run reports, with what the capture kept of each
// token's bytes and place.
class Recorder final : public RunObserver {
 public:
  Recorder(InputCapture& capture, Detail detail) : capture_(capture), detail_(detail) {}

  std::vector<NumberRead> numbers;
  InputFacts input;
  std::vector<Mark> merges, negatives;
  std::vector<ChargedLine> charges;  // without their places in the file
  bool loaded = false;
  std::optional<uint64_t> loadEnd;  // where the load's reading ended
  uint32_t freePairs = 0;
  std::vector<int32_t> weights;  // of the edge lines, by index from 1 (0 unused)
  // The last of the second reading's lines taken from the first, unread.
  uint32_t lastTakenLine = 0;
  // For the warnings: the load's lines of four but the last, which have no
  // numbers, in file order.
  std::vector<NamedLine> plainLines;

  void onNumber(Reading reading, Field field, uint32_t line, int32_t value, uint64_t tokenOffset,
                uint32_t tokenLength) override {
    keepLastFourPlain();
    if (detail_ == Detail::Report && reading == Reading::Load && field == Field::EdgeCount &&
        value > 0) {
      // Room for the header and every line in both readings: grown by
      // doubling instead, the list would be copied and take twice the
      // memory it needs. The second reading reads few lines anew (most are
      // taken from the first), and memory never written costs nothing.
      numbers.reserve(2 * (2 + 4 * std::min<size_t>(static_cast<size_t>(value), kMaxEdges)));
    }
    numbers.push_back(describe(reading, field, line, value, tokenOffset, tokenLength));
  }

  void onLineOfFour(Reading reading, uint32_t line, const int32_t (&values)[4], uint64_t start,
                    const uint8_t* bytes) override {
    if (reading != Reading::Load) {
      RunObserver::onLineOfFour(reading, line, values, start, bytes);
      return;
    }
    if (detail_ == Detail::Warnings) {
      // No warning is about the numbers of a line of this form: only its
      // pair is kept, unless it is the last one read, which a stop may name.
      keepLastFourPlain();
      lastFour_ = {line,
                   {values[0], values[1], values[2], values[3]},
                   start,
                   capture_.placeOf(start).position};
      return;
    }
    recordLineOfFour(line, values, start);
  }

  void recordLineOfFour(uint32_t line, const int32_t (&values)[4], uint64_t start) {
    // Its tokens, from the capture's copy of its bytes.
    std::array<uint8_t, 48> line40{};
    const std::string kept = capture_.bytesAt(start, 40);
    std::copy(kept.begin(), kept.end(), line40.begin());
    uint64_t starts[4];
    uint32_t lengths[4];
    tokensOfLineOfFour(line40.data(), start, starts, lengths);
    for (uint32_t k = 0; k < 4; ++k) {
      onNumber(Reading::Load, kEdgeLineFields[k], line, values[k], starts[k], lengths[k]);
    }
  }

  // A number with what the capture kept of its token, which must lie at or
  // after the last one placed.
  NumberRead describe(Reading reading, Field field, uint32_t line, int32_t value,
                      uint64_t tokenOffset, uint32_t tokenLength) {
    NumberRead n{};
    n.reading = reading;
    n.field = field;
    n.line = line;
    n.value = value;
    n.offset = tokenOffset;
    n.length = tokenLength;
    n.token = capture_.bytesAt(tokenOffset, tokenLength);
    // No warning is about a place in the second reading, and placing its
    // numbers would count the lines of all of it.
    if (detail_ == Detail::Warnings && reading == Reading::Charge) return n;
    const InputCapture::Place place = capture_.placeOf(tokenOffset);
    n.position = place.position;
    n.readerLine = place.carriageReturns;
    if (tokenLength == 0) {
      n.atMark = capture_.byteAt(tokenOffset) == kEndOfFileMark;
      n.atEnd = !n.atMark;
      if (n.atEnd && n.position.line > 1 && n.position.column == 1) {
        n.endOfFileLine = true;
        n.lineBefore = n.position.line - 1;
        n.lineBeforeLength = capture_.cursor().lastLineLength();
      }
    }
    return n;
  }
  void onLinesTaken(uint32_t first, uint32_t count) override {
    // The same bytes as the load's lines: the same tokens, which stay the
    // load's (gatherCharges). A stop of the second reading comes later, on
    // a line read anew.
    if (detail_ == Detail::Warnings) return;
    lastTakenLine = first + count - 1;
  }
  void onReadingEnd(Reading reading, uint64_t offset) override {
    keepLastFourPlain();
    capture_.readingEnded();
    if (reading == Reading::Charge) {
      input.chargeEnd = offset;
      input.changed = offset != loadEnd || !capture_.readAlike(offset);
      return;
    }
    loadEnd = offset;
    // The lone LFs are the load's: up to its end.
    lineFeedsBefore_ = offset;
    capture_.placeOf(offset);
    input.afterLoadStart = capture_.cursor();
    input.afterLoad = capture_.bytesAt(offset, capture_.bytesRead() - offset);
    const size_t mark = input.afterLoad.find(static_cast<char>(kEndOfFileMark));
    input.afterLoadWhole = capture_.atEnd() || mark != std::string::npos;
    input.afterLoad = input.afterLoad.substr(0, mark);
  }
  void onEdgeWeight(uint32_t line, int32_t weight) override {
    if (detail_ == Detail::Warnings) return;  // no warning is about a weight
    if (weights.size() <= line) weights.resize(line + 1, 0);
    weights[line] = weight;
  }
  void onCompletion(uint32_t pairs) override {
    loaded = true;
    freePairs = pairs;
  }
  void onMerge(uint32_t /*slot*/, uint8_t from, uint8_t to, int32_t weight,
               uint16_t /*unionCount*/) override {
    merges.push_back({from, to, weight});
  }
  void onNegativeMark(uint32_t /*slot*/, uint8_t from, uint8_t to, int32_t weight) override {
    negatives.push_back({from, to, weight});
  }
  void onCharge(uint32_t line, int32_t from, int32_t to, int32_t selectedCost,
                int32_t unselectedCost, bool selected) override {
    if (detail_ == Detail::Warnings) return;
    charges.push_back({line, 0, from, to, selectedCost, unselectedCost, selected,
                       selected ? selectedCost : unselectedCost});
  }

  // After the run: the last line of four told in full, and where the lone
  // LFs are counted to when the load did not end, the bytes the engine read.
  void engineDone() {
    if (lastFour_) {
      const LineOfFour last = *lastFour_;
      lastFour_.reset();
      recordLineOfFour(last.line, last.values, last.start);
    }
    if (capture_.openings() == 1 && !lineFeedsBefore_) lineFeedsBefore_ = capture_.bytesRead();
  }

  // Whether a report shows the line of number `k`: the header's, a token
  // that may be cut (what follows it tells), and the last few, for a stop
  // that names one.
  bool showsLine(size_t k) const {
    const NumberRead& n = numbers[k];
    const bool mayBeCut = n.reading == Reading::Load && n.length == kMaxTokenLength;
    if (detail_ == Detail::Warnings) return mayBeCut;
    return mayBeCut || n.line == 0 || n.length == kMaxTokenLength ||
           k + kKeptLines >= numbers.size();
  }

  // Whether the line of a token that may be cut still goes on past what was
  // read.
  bool cutTokenOpen() const {
    for (const NumberRead& n : numbers) {
      if (n.reading != Reading::Load || n.length != kMaxTokenLength) continue;
      if (!holdsLine(capture_.bytesOf(0), n.offset)) continue;
      bool open = false;
      excerptAt(capture_.bytesOf(0), n.offset, n.position, &open);
      if (open) return true;
    }
    return false;
  }

  // After the run (and reading on): the lines shown into their numbers, and
  // what the first reading saw as a whole.
  void finish() {
    for (size_t k = 0; k < numbers.size(); ++k) {
      NumberRead& n = numbers[k];
      const std::vector<uint8_t>& bytes = capture_.bytesOf(static_cast<size_t>(n.reading));
      if (!showsLine(k) || !holdsLine(bytes, n.offset)) continue;
      n.excerpt = excerptAt(bytes, n.offset, n.position);
      if (n.length == kMaxTokenLength) {
        const Excerpt& e = *n.excerpt;
        const size_t behind = e.caret + kMaxTokenLength;
        n.cut = behind < e.bytes.size() && static_cast<uint8_t>(e.bytes[behind]) > kLastBlank;
      }
    }
    const LoneLineFeeds lone = loneLineFeeds(capture_.bytesOf(0), lineFeedsBefore_.value_or(0));
    input.cut = capture_.cut();
    input.head = capture_.head();
    input.loadBytes = capture_.firstReadingBytes();
    input.loneLineFeeds = lone.count;
    input.firstLoneLineFeed = lone.first;
  }

 private:
  static constexpr size_t kKeptLines = 8;

  struct LineOfFour {
    uint32_t line;
    int32_t values[4];
    uint64_t start;
    TextPosition place;
  };

  // The line of four under way, for the warnings, into plainLines.
  void keepLastFourPlain() {
    if (!lastFour_) return;
    NamedLine& named = plainLines.emplace_back();
    named.index = lastFour_->line;
    named.place = lastFour_->place;
    named.from = lastFour_->values[0];
    named.to = lastFour_->values[1];
    lastFour_.reset();
  }

  InputCapture& capture_;
  Detail detail_;
  std::optional<uint64_t> lineFeedsBefore_;
  std::optional<LineOfFour> lastFour_;
};

// The row of a stop's site; a location pexolin does not have checks nothing.
const CheckSite& checkOf(Site site) {
  static constexpr CheckSite kNoSite{};
  const CheckSite* c = findCheckSite(site);
  return c != nullptr ? *c : kNoSite;
}

bool isStatementSite(Site site) {
  return findCheckSite(site) && checkOf(site).check == Check::Statement;
}

// A site of a statement of the load: the header's, or one edge line's before
// the line is done.
bool isLoadStatementSite(Site site, Part part) {
  const CheckSite* c = findCheckSite(site);
  return c != nullptr && c->reading == Reading::Load && c->part == part;
}

// After a failed read the statement's numbers stand for nothing the user
// wrote: what was read of them is not shown.
void dropFailedStatement(Explanation& x) {
  if (!x.outcome.stopped || !isStatementSite(x.outcome.stop.site) ||
      x.outcome.stop.number == kBadNumber || x.numbers.empty()) {
    return;
  }
  const NumberRead last = x.numbers.back();
  auto first = x.numbers.end();
  while (first != x.numbers.begin() && std::prev(first)->reading == last.reading &&
         std::prev(first)->line == last.line) {
    --first;
  }
  x.numbers.erase(first, x.numbers.end());
}

// An edge line's four fields, and the header's two, by their place in it.
uint32_t fieldIndex(Field field) {
  const auto f = static_cast<uint32_t>(field);
  return f >= static_cast<uint32_t>(Field::From) ? f - static_cast<uint32_t>(Field::From) : f;
}

// Each reading's first number of each field, in an array by line (0: the
// header), so that a file of thousands of lines is taken apart in time
// linear in its size. The numbers must outlive it, unchanged.
class NumbersByLine {
 public:
  explicit NumbersByLine(const std::vector<NumberRead>& numbers) {
    for (const NumberRead& n : numbers) {
      std::vector<Slots>& lines = lines_[static_cast<size_t>(n.reading)];
      if (lines.size() <= n.line) lines.resize(n.line + 1);
      const NumberRead*& slot = lines[n.line][fieldIndex(n.field)];
      if (slot == nullptr) slot = &n;
    }
  }

  // The first number of `field` on `line`, or nullptr.
  const NumberRead* find(Reading reading, Field field, uint32_t line) const {
    const std::vector<Slots>& lines = lines_[static_cast<size_t>(reading)];
    return line < lines.size() ? lines[line][fieldIndex(field)] : nullptr;
  }

 private:
  using Slots = std::array<const NumberRead*, kEdgeLineNumbers>;
  std::vector<Slots> lines_[2];
};

uint32_t lastLine(const std::vector<NumberRead>& numbers, Reading reading) {
  const auto last = std::find_if(numbers.rbegin(), numbers.rend(),
                                 [&](const NumberRead& n) { return n.reading == reading; });
  return last == numbers.rend() ? 0 : last->line;
}

void gatherHeader(Explanation& x, const NumbersByLine& index) {
  const auto inField = [](const NumberRead* n) {
    constexpr Range kCount = rangeOf(Site::LoadNodeCount);
    return n && n->value >= kCount.lo && n->value <= kCount.hi;
  };
  const auto nodes = index.find(Reading::Load, Field::NodeCount, 0);
  const auto lines = index.find(Reading::Load, Field::EdgeCount, 0);
  if (inField(nodes)) x.nodeCount = static_cast<uint16_t>(nodes->value);
  if (inField(nodes) && inField(lines)) x.edgeLines = static_cast<uint16_t>(lines->value);
}

// `last`: the load's last line, as far as it was read (before a failed
// read's numbers were dropped).
void gatherNamedLines(Explanation& x, Recorder& recorder, const NumbersByLine& index,
                      uint32_t last) {
  // The last line read is whole unless the run stopped while reading it.
  const bool lastIsWhole =
      !x.outcome.stopped || !isLoadStatementSite(x.outcome.stop.site, Part::EdgeLine);
  // The plain lines first, then the lines that have numbers, in file order.
  x.namedLines = std::move(recorder.plainLines);
  const size_t plain = x.namedLines.size();
  for (const NumberRead& n : x.numbers) {
    if (n.reading != Reading::Load || n.field != Field::From || n.line == 0) continue;
    const uint32_t i = n.line;
    if (i == last && !lastIsWhole) break;
    const NumberRead* from = index.find(Reading::Load, Field::From, i);
    const NumberRead* to = index.find(Reading::Load, Field::To, i);
    if (from != &n || to == nullptr) continue;
    x.namedLines.push_back({i, from->position, from->value, to->value, std::nullopt});
  }
  std::inplace_merge(x.namedLines.begin(), x.namedLines.begin() + static_cast<ptrdiff_t>(plain),
                     x.namedLines.end(),
                     [](const NamedLine& a, const NamedLine& b) { return a.index < b.index; });
  for (NamedLine& line : x.namedLines) {
    if (line.index < recorder.weights.size()) line.weight = recorder.weights[line.index];
  }
}

std::pair<int, int> pairOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

void gatherSelection(Explanation& x, const Recorder& recorder) {
  // By pair, lower node first, for every node an edge can hold (named
  // lines' nodes are in 1..kMaxNodes). A table, not a map: a file can name
  // thousands of pairs.
  constexpr size_t kNodes = UINT8_MAX + 1;
  std::vector<bool> named(kNodes * kNodes);
  const auto slot = [](std::pair<int, int> pair) {
    return static_cast<size_t>(pair.first) * kNodes + static_cast<size_t>(pair.second);
  };
  for (const NamedLine& line : x.namedLines) named[slot(pairOf(line.from, line.to))] = true;
  std::map<std::pair<int, int>, size_t> taken;
  const auto take = [&](const Mark& e, bool merged) {
    const auto pair = pairOf(e.from, e.to);
    const auto found = taken.find(pair);
    if (found == taken.end()) {
      taken[pair] = x.selected.size();
      x.selected.push_back(
          {e.from, e.to, e.weight, merged, merged ? 1u : 0u, !merged, !named[slot(pair)]});
      return;
    }
    SelectedPair& p = x.selected[found->second];
    (merged ? p.merged : p.negative) = true;
    if (merged) ++p.merges;
  };
  for (const Mark& e : recorder.merges) take(e, true);
  // Every negative edge is marked after the scan, so a merging edge of
  // negative weight comes again here: its pair was taken for both reasons.
  for (const Mark& e : recorder.negatives) take(e, false);
}

void gatherCharges(Explanation& x, Recorder& recorder, const NumbersByLine& index) {
  x.charges = std::move(recorder.charges);
  for (ChargedLine& c : x.charges) {
    // A line taken from the first reading lies where the load found it.
    const NumberRead* from = index.find(Reading::Charge, Field::From, c.index);
    if (from == nullptr) from = index.find(Reading::Load, Field::From, c.index);
    c.fileLine = from ? from->position.line : 0;
  }
}

// Groups the nodes 1..NodeCount by the selected pairs, through any node:
// the merging edges' pairs and the negative ones', which are the selected
// pairs.
void gatherGroups(Explanation& x, const Recorder& recorder) {
  if (x.outcome.stopped || !x.nodeCount || x.answer() == "NU") return;
  std::vector<uint32_t> root(kMaxNodes + 1);
  std::iota(root.begin(), root.end(), 0u);
  const auto find = [&](uint32_t n) {
    while (root[n] != n) n = root[n] = root[root[n]];
    return n;
  };
  for (const auto* marks : {&recorder.merges, &recorder.negatives}) {
    for (const Mark& e : *marks) root[find(e.from)] = find(e.to);
  }
  std::vector<std::vector<uint32_t>> byRoot(kMaxNodes + 1);
  const uint32_t nodes = std::min<uint32_t>(*x.nodeCount, kMaxNodes);
  for (uint32_t n = 1; n <= nodes; ++n) byRoot[find(n)].push_back(n);
  for (auto& members : byRoot) {
    if (!members.empty()) x.groups.push_back(std::move(members));
  }
  std::sort(x.groups.begin(), x.groups.end());
}

// `lastRead`: each reading's last line read, a failed read's line included;
// `lastTaken`: the last line the second reading took from the first.
void gatherStop(Explanation& x, const NumbersByLine& index, const uint32_t (&lastRead)[2],
                uint32_t lastTaken) {
  if (!x.outcome.stopped) return;
  StopFacts facts{};
  facts.stop = x.outcome.stop;
  char message[kStopMessageLength];
  facts.message.assign(message, formatStopLine(facts.stop, message));
  facts.text = siteText(facts.stop.site);
  if (facts.text == nullptr) {
    x.stop = std::move(facts);
    return;
  }
  const Reading reading = facts.text->reading;
  facts.line = lastRead[static_cast<size_t>(reading)];
  // Lines are read and taken in order: the later of the two is the last.
  if (reading == Reading::Charge) facts.line = std::max(facts.line, lastTaken);
  if (facts.stop.site == Site::LoadSlot) facts.line = kMaxEdges + 1u;
  const NumberRead* token = nullptr;
  const NumberRead* last =
      x.numbers.empty() || x.numbers.back().reading != reading ? nullptr : &x.numbers.back();
  switch (facts.text->fault) {
    case FaultToken::None:
      break;
    case FaultToken::Checked:
      token = last;
      break;
    case FaultToken::BadToken:
      // Nothing is read after a bad token: it is the last one told.
      if (facts.stop.number == kBadNumber && last != nullptr && last->length != 0) token = last;
      break;
    case FaultToken::Field:
      // A header count, or a node of the line the check is about.
      token =
          index.find(reading, facts.text->field, facts.text->field < Field::From ? 0 : facts.line);
      break;
  }
  if (token != nullptr) facts.token = *token;
  std::optional<int32_t> value;
  std::optional<std::string> bytes;
  if (facts.token) {
    facts.position = facts.token->shownPosition();
    value = facts.token->value;
    bytes = facts.token->token;
  }
  facts.words = stopWords(*facts.text, facts.stop.number, facts.line, value, bytes);
  x.stop = std::move(facts);
}

// At most this many other faults are told one by one.
constexpr size_t kMostOtherFaults = 100;

// The check a value of `field` would fail in its statement of the load, or
// nothing. Of two that it fails (a node as read, then once its line is
// read) the later one is told: its range is the one a node must keep to.
std::optional<Site> failedCheck(Field field, int32_t value) {
  std::optional<Site> failed;
  for (const CheckSite& c : kCheckSites) {
    if (c.reading != Reading::Load || c.part == Part::None || c.field != field ||
        (c.check != Check::Value && c.check != Check::LineValue)) {
      continue;
    }
    if (value < c.range.lo || value > c.range.hi) failed = c.site;
  }
  return failed;
}

// Whether the load stopped on a token of the load's own, by a check of a
// statement that findOtherFaults can read on from.
bool readsOn(const Explanation& x, const Recorder& recorder) {
  if (!x.outcome.stopped || recorder.numbers.empty()) return false;
  const uint8_t number = x.outcome.stop.number;
  if (number != kBadNumber && number != kRangeError) return false;
  const NumberRead& last = recorder.numbers.back();
  if (last.reading != Reading::Load || last.length == 0) return false;
  const Site site = x.outcome.stop.site;
  return isLoadStatementSite(site, Part::EdgeLine) || isLoadStatementSite(site, Part::Header);
}

// The load's statements, read on past a stop: every value passes, for the
// faults are told here, not stopped on; a bad token or a failed read still
// ends its statement as in the load.
constexpr Range kAnyValue{INT32_MIN, INT32_MAX};
constexpr HeaderSites kReadOnHeader{
    Reading::Load, Site::LoadOpen, Site::LoadNodeCount, Site::LoadEdgeCount, Site::LoadHeader,
    kAnyValue,     kAnyValue};
constexpr EdgeLineSites kReadOnEdgeLine{Reading::Load,
                                        Site::LoadFrom,
                                        Site::LoadTo,
                                        Site::LoadSelectedCost,
                                        Site::LoadUnselectedCost,
                                        Site::LoadEdgeLine,
                                        {kAnyValue, kAnyValue, kAnyValue, kAnyValue}};

// The numbers a statement read on tells, at offsets from where it was opened.
struct Told final : RunObserver {
  struct Number {
    Field field;
    int32_t value;
    uint64_t offset;
    uint32_t length;
  };
  std::vector<Number> numbers;
  void onNumber(Reading /*reading*/, Field field, uint32_t /*line*/, int32_t value, uint64_t offset,
                uint32_t length) override {
    numbers.push_back({field, value, offset, length});
  }
};

// After a stop in the load: the rest of the file read on by the core's own
// statements, as the load reads them, each fault noted and the line of a bad
// token skipped, so that one run shows every one.
void findOtherFaults(Explanation& x, InputCapture& capture, Recorder& recorder) {
  if (!readsOn(x, recorder)) return;
  const NumberRead last = recorder.numbers.back();
  // A range check stops before the statement's later numbers: it is read
  // again from its first one, and what lies up to the stop passed over. Any
  // other fault leaves its line done.
  const bool rangeInLine =
      x.outcome.stop.number == kRangeError && checkOf(x.outcome.stop.site).check == Check::Value;
  uint32_t line = last.line;
  uint64_t base = last.offset;
  for (const NumberRead& n : recorder.numbers) {
    if (n.reading == Reading::Load && n.line == line) {
      base = n.offset;
      break;
    }
  }
  const auto skipper = std::make_unique<NumberReader>();
  // Where the line that holds `offset` ends, as a statement's end skips it.
  const auto lineEnd = [&](uint64_t offset) -> std::optional<uint64_t> {
    skipper->open(*capture.rest(offset), kInputFileName);
    skipper->skipLine();
    const uint64_t end = offset + skipper->offset();
    const bool read = skipper->status() == 0;
    skipper->abandon();
    return read ? std::optional(end) : std::nullopt;
  };
  if (!rangeInLine) {
    const auto end = lineEnd(last.offset + last.length);
    if (!end) return;
    base = *end;
    ++line;
  }
  uint32_t lastLine = x.edgeLines ? std::min<uint32_t>(*x.edgeLines, kMaxEdges) : kMaxEdges;
  const auto note = [&](NumberRead n, std::string words) {
    if (x.otherFaults.size() == kMostOtherFaults) {
      ++x.moreOtherFaults;
      return;
    }
    if (holdsLine(capture.bytesOf(0), n.offset)) {
      n.excerpt = excerptAt(capture.bytesOf(0), n.offset, n.position);
    }
    x.otherFaults.push_back({std::move(n), std::move(words)});
  };
  const auto input = std::make_unique<InputFile>();
  Told told;
  input->open(*capture.rest(base), Reading::Load, Site::LoadOpen, &told);
  for (; line <= lastLine; ++line) {
    told.numbers.clear();
    std::optional<Stopped> failed;
    try {
      if (line == 0) {
        input->readHeader(kReadOnHeader);
      } else {
        input->readEdgeLine(kReadOnEdgeLine, line);
      }
    } catch (const Stopped& stop) {
      failed = stop;
    }
    // A failed read ends the reading; it may have been the last number's.
    const bool bad = failed && failed->number == kBadNumber && !told.numbers.empty();
    if (failed && !bad) break;
    for (const Told::Number& t : told.numbers) {
      const uint64_t offset = base + t.offset;
      if (offset <= last.offset) continue;  // up to the stop: told already
      if (t.length == 0) {
        input->abandon();
        return;  // the end of the file, or its mark
      }
      NumberRead n = recorder.describe(Reading::Load, t.field, line, t.value, offset, t.length);
      // Nothing is read behind a bad token: it is the statement's last.
      if (bad && &t == &told.numbers.back()) {
        const SiteText* text = siteText(line == 0 ? Site::LoadHeader : Site::LoadEdgeLine);
        note(n, stopWords(*text, kBadNumber, line, std::nullopt, n.token));
        break;
      }
      if (const auto check = failedCheck(t.field, t.value)) {
        note(n, stopWords(*siteText(*check), kRangeError, line, t.value, n.token));
      }
      constexpr Range kCount = rangeOf(Site::LoadEdgeCount);
      if (line == 0 && t.field == Field::EdgeCount && t.value >= kCount.lo &&
          t.value <= kCount.hi) {
        lastLine = std::min<uint32_t>(static_cast<uint32_t>(t.value), kMaxEdges);
      }
    }
    if (bad) {
      // The rest of the line behind the bad token is skipped.
      input->abandon();
      const auto end = lineEnd(base + told.numbers.back().offset + told.numbers.back().length);
      if (!end) return;
      base = *end;
      input->open(*capture.rest(base), Reading::Load, Site::LoadOpen, &told);
    }
  }
  input->abandon();
}

}  // namespace

std::string Explanation::answer() const {
  if (outcome.stopped || outcome.resultLength < 2) return {};
  return {outcome.result, outcome.resultLength - 2};
}

Explainer::Explainer() : state_(std::make_unique<RunState>()) {}

Explainer::~Explainer() = default;

Explanation Explainer::explain(FileSystem& fileSystem, std::string path, Detail detail) {
  Explanation x;
  x.path = std::move(path);
  InputCapture capture(fileSystem);
  Recorder recorder(capture, detail);
  x.outcome = runEngine(*state_, capture, &recorder);
  capture.engineDone();
  // The warnings are about what pexolin read: after a stop in the load,
  // not about the rest of the file, which a report reads on for its faults.
  recorder.engineDone();
  if (detail == Detail::Report) {
    // The header's counts as read, for the rest of the file.
    const NumbersByLine early(recorder.numbers);
    gatherHeader(x, early);
    findOtherFaults(x, capture, recorder);
  } else if (readsOn(x, recorder)) {
    // A token cut at the stop is told by the byte behind it, which pexolin
    // may not have read, and which the report's faults read too.
    while (recorder.cutTokenOpen() && capture.readOn()) {
    }
  }
  recorder.finish();
  x.numbers = std::move(recorder.numbers);
  x.input = std::move(recorder.input);
  x.loadEnd = recorder.loadEnd;
  x.loaded = recorder.loaded;
  // The line a failed read stopped in, before its numbers are dropped.
  const uint32_t lastRead[2] = {lastLine(x.numbers, Reading::Load),
                                lastLine(x.numbers, Reading::Charge)};
  const uint32_t lastLoadLine = lastRead[0];
  dropFailedStatement(x);
  const NumbersByLine index(x.numbers);
  x.nodeCount.reset();
  x.edgeLines.reset();
  gatherHeader(x, index);
  if (x.loaded) x.freePairs = recorder.freePairs;
  gatherNamedLines(x, recorder, index, lastLoadLine);
  // A stop after the selection (an input that changed between the
  // readings) leaves no answer to take apart.
  if (!x.outcome.stopped) {
    if (detail == Detail::Report) {
      gatherSelection(x, recorder);
      gatherCharges(x, recorder, index);
    }
    gatherGroups(x, recorder);
  }
  gatherStop(x, index, lastRead, recorder.lastTakenLine);
  return x;
}

Explanation explain(FileSystem& fileSystem, std::string path) {
  Explainer explainer;
  return explainer.explain(fileSystem, std::move(path));
}

Explanation explainFile(const std::string& path) {
  PathFileSystem fileSystem(path.c_str());
  return explain(fileSystem, path);
}

}  // namespace pexolin
