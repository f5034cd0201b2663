// Every place where the program can stop has its own location, printed in the
// stop message as "SSSS:OOOO": the segment names the phase, the offset the
// check within it. The values are part of the program's interface (README
// lists them): never renumber a site, only add new ones.
//
// kCheckSites says of every site what it checks: which reading, which kind
// of check, which field and its range. The phases take their ranges from
// it, and pexolin-explain derives from it what each stop means, so a check
// has one owner.
#ifndef PEXOLIN_HOST_CHECK_SITES_H_
#define PEXOLIN_HOST_CHECK_SITES_H_

#include <cstdint>
#include <iterator>

namespace pexolin {

// The limits the tables and fields hold values to.
inline constexpr uint16_t kMaxNodes = 100;   // nodes 1..100
inline constexpr uint16_t kMaxEdges = 5000;  // edge slots 1..5000
inline constexpr int32_t kUint8Max = 255;
inline constexpr int32_t kInt16Min = -32768;
inline constexpr int32_t kInt16Max = 32767;
inline constexpr int32_t kUint16Max = 65535;

// The two readings of the input file.
enum class Reading : uint8_t { Load, Charge };

// What a number read from the input becomes.
enum class Field : uint8_t { NodeCount, EdgeCount, From, To, SelectedCost, UnselectedCost };

// The numbers of the header line, and of an edge line, in the order written.
inline constexpr Field kHeaderFields[] = {Field::NodeCount, Field::EdgeCount};
inline constexpr Field kEdgeLineFields[] = {Field::From, Field::To, Field::SelectedCost,
                                            Field::UnselectedCost};
inline constexpr uint32_t kHeaderNumbers = std::size(kHeaderFields);
inline constexpr uint32_t kEdgeLineNumbers = std::size(kEdgeLineFields);

// Where `field` is written in its line, from 0.
constexpr uint32_t fieldPosition(Field field) {
  for (uint32_t k = 0; k < kHeaderNumbers; ++k) {
    if (kHeaderFields[k] == field) return k;
  }
  for (uint32_t k = 0; k < kEdgeLineNumbers; ++k) {
    if (kEdgeLineFields[k] == field) return k;
  }
  return 0;
}

enum class Site : uint32_t {
  // Segment 0001: the load phase.
  LoadOpen = 0x0001'0001,            // opening the input file
  LoadNodeCount = 0x0001'0002,       // header: node count 0..65535
  LoadEdgeCount = 0x0001'0003,       // header: edge count 0..65535
  LoadHeader = 0x0001'0004,          // header line read
  LoadEdgeBound = 0x0001'0005,       // edge count as a loop bound, 0..32767
  LoadSlot = 0x0001'0006,            // edge line needs a slot 1..5000
  LoadFrom = 0x0001'0007,            // edge line: first node 0..255
  LoadTo = 0x0001'0008,              // edge line: second node 0..255
  LoadSelectedCost = 0x0001'0009,    // edge line: selected cost, 16-bit
  LoadUnselectedCost = 0x0001'000A,  // edge line: unselected cost, 16-bit
  LoadEdgeLine = 0x0001'000B,        // edge line read
  LoadMarkFrom = 0x0001'000C,        // first node names a node 1..100
  LoadMarkTo = 0x0001'000D,          // second node names a node 1..100
  LoadClose = 0x0001'000E,           // closing the input file
  LoadNodeBound = 0x0001'000F,       // node count as a loop bound, 0..32767
  CompletionNode = 0x0001'0010,      // completion: a pair beyond node 100
  CompletionSlot = 0x0001'0011,      // completion pair needs a slot 1..5000

  // Segment 0002: ordering.
  OrderSlots = 0x0002'0001,  // edge count within the table

  // Segment 0003: pair selection.
  SelectSlots = 0x0003'0001,         // edge count within the table
  SelectLabel = 0x0003'0002,         // node count within the label table
  SelectFrom = 0x0003'0003,          // merge scan: first node 1..100
  SelectTo = 0x0003'0004,            // merge scan: second node 1..100
  SelectNegativeFrom = 0x0003'0005,  // negative edge: first node 1..100
  SelectNegativeTo = 0x0003'0006,    // negative edge: second node 1..100

  // Segment 0004: charging (the second reading of the input).
  ChargeOpen = 0x0004'0001,
  ChargeNodeCount = 0x0004'0002,
  ChargeEdgeCount = 0x0004'0003,
  ChargeHeader = 0x0004'0004,
  ChargeFrom = 0x0004'0005,  // first node 0..65535
  ChargeTo = 0x0004'0006,    // second node 0..65535
  ChargeSelectedCost = 0x0004'0007,
  ChargeUnselectedCost = 0x0004'0008,
  ChargeEdgeLine = 0x0004'0009,
  ChargePairTo = 0x0004'000A,    // second node 1..100
  ChargePairFrom = 0x0004'000B,  // first node 1..100
  ChargeClose = 0x0004'000C,

  // Segment 0005: the result file.
  ResultCreate = 0x0005'0001,
  ResultClose = 0x0005'0002,  // the buffered line goes out here
};

// What a site checks.
enum class Check : uint8_t {
  FileStatus,  // a file operation's status: open, create, close
  Statement,   // a statement's reads and its line end, by the file status
  Value,       // the number just read, against the range of its field
  LineValue,   // a node of the edge line, once the whole line is read
  Bound,       // a header count as a loop bound, or as slots or nodes of a table
  Table,       // a count or an index within a table, of no one number read
};

// Which statement of a reading a check belongs to, if any.
enum class Part : uint8_t { None, Header, EdgeLine };

struct Range {
  int32_t lo, hi;  // inclusive
};

struct CheckSite {
  Site site;
  // The reading whose numbers the site is about; the ordering and the
  // selection work on the load's, the result file comes after the charging.
  Reading reading;
  Check check;
  Part part;
  Field field;  // Value, LineValue, Bound: the number checked
  Range range;  // Value, LineValue, Bound, Table: the values that pass
};

namespace check_table {
inline constexpr Reading L = Reading::Load;
inline constexpr Reading C = Reading::Charge;
inline constexpr Range kNone{0, 0};
inline constexpr Range kCount{0, kUint16Max};
inline constexpr Range kCost{kInt16Min, kInt16Max};
inline constexpr Range kNode{1, kMaxNodes};
inline constexpr Range kSlot{1, kMaxEdges};
inline constexpr Range kSlots{0, kMaxEdges};
inline constexpr Range kLoopBound{kInt16Min, kInt16Max};
inline constexpr Field kAny = Field::NodeCount;  // where no field is checked

// In the order of the sites' values.
inline constexpr CheckSite kCheckSites[] = {
    {Site::LoadOpen, L, Check::FileStatus, Part::None, kAny, kNone},
    {Site::LoadNodeCount, L, Check::Value, Part::Header, Field::NodeCount, kCount},
    {Site::LoadEdgeCount, L, Check::Value, Part::Header, Field::EdgeCount, kCount},
    {Site::LoadHeader, L, Check::Statement, Part::Header, kAny, kNone},
    {Site::LoadEdgeBound, L, Check::Bound, Part::None, Field::EdgeCount, kLoopBound},
    {Site::LoadSlot, L, Check::Bound, Part::None, Field::EdgeCount, kSlot},
    {Site::LoadFrom, L, Check::Value, Part::EdgeLine, Field::From, {0, kUint8Max}},
    {Site::LoadTo, L, Check::Value, Part::EdgeLine, Field::To, {0, kUint8Max}},
    {Site::LoadSelectedCost, L, Check::Value, Part::EdgeLine, Field::SelectedCost, kCost},
    {Site::LoadUnselectedCost, L, Check::Value, Part::EdgeLine, Field::UnselectedCost, kCost},
    {Site::LoadEdgeLine, L, Check::Statement, Part::EdgeLine, kAny, kNone},
    {Site::LoadMarkFrom, L, Check::LineValue, Part::EdgeLine, Field::From, kNode},
    {Site::LoadMarkTo, L, Check::LineValue, Part::EdgeLine, Field::To, kNode},
    {Site::LoadClose, L, Check::FileStatus, Part::None, kAny, kNone},
    {Site::LoadNodeBound, L, Check::Bound, Part::None, Field::NodeCount, kLoopBound},
    {Site::CompletionNode, L, Check::Bound, Part::None, Field::NodeCount, kNode},
    {Site::CompletionSlot, L, Check::Table, Part::None, kAny, kSlot},
    {Site::OrderSlots, L, Check::Table, Part::None, kAny, kSlots},
    {Site::SelectSlots, L, Check::Table, Part::None, kAny, kSlots},
    {Site::SelectLabel, L, Check::Table, Part::None, kAny, kNode},
    {Site::SelectFrom, L, Check::Table, Part::None, kAny, kNode},
    {Site::SelectTo, L, Check::Table, Part::None, kAny, kNode},
    {Site::SelectNegativeFrom, L, Check::Table, Part::None, kAny, kNode},
    {Site::SelectNegativeTo, L, Check::Table, Part::None, kAny, kNode},
    {Site::ChargeOpen, C, Check::FileStatus, Part::None, kAny, kNone},
    {Site::ChargeNodeCount, C, Check::Value, Part::Header, Field::NodeCount, kCount},
    {Site::ChargeEdgeCount, C, Check::Value, Part::Header, Field::EdgeCount, kCount},
    {Site::ChargeHeader, C, Check::Statement, Part::Header, kAny, kNone},
    // The second reading takes node numbers as 16-bit counts; the load's
    // 0..255 is not checked again.
    {Site::ChargeFrom, C, Check::Value, Part::EdgeLine, Field::From, kCount},
    {Site::ChargeTo, C, Check::Value, Part::EdgeLine, Field::To, kCount},
    {Site::ChargeSelectedCost, C, Check::Value, Part::EdgeLine, Field::SelectedCost, kCost},
    {Site::ChargeUnselectedCost, C, Check::Value, Part::EdgeLine, Field::UnselectedCost, kCost},
    {Site::ChargeEdgeLine, C, Check::Statement, Part::EdgeLine, kAny, kNone},
    {Site::ChargePairTo, C, Check::LineValue, Part::EdgeLine, Field::To, kNode},
    {Site::ChargePairFrom, C, Check::LineValue, Part::EdgeLine, Field::From, kNode},
    {Site::ChargeClose, C, Check::FileStatus, Part::None, kAny, kNone},
    {Site::ResultCreate, C, Check::FileStatus, Part::None, kAny, kNone},
    {Site::ResultClose, C, Check::FileStatus, Part::None, kAny, kNone},
};
}  // namespace check_table

using check_table::kCheckSites;

// The row of `site`, or nullptr for a location pexolin does not have.
constexpr const CheckSite* findCheckSite(Site site) {
  for (const CheckSite& c : kCheckSites) {
    if (c.site == site) return &c;
  }
  return nullptr;
}

// The range of `site`, which must be a site of pexolin's. The phases take it
// into constexpr values, so a check costs what a literal range costs.
constexpr Range rangeOf(Site site) { return findCheckSite(site)->range; }

// The row that checks a value of `field` as `reading` reads it, or nullptr.
constexpr const CheckSite* valueCheckOf(Reading reading, Field field) {
  for (const CheckSite& c : kCheckSites) {
    if (c.reading == reading && c.check == Check::Value && c.field == field) return &c;
  }
  return nullptr;
}

}  // namespace pexolin

#endif  // PEXOLIN_HOST_CHECK_SITES_H_
