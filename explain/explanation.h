// One run of pexolin's own engine with a listener that writes down what the
// run reports, and the facts an explanation is made of: where each token lay,
// which stop and which token is at fault, the counts, the selected pairs in
// the order taken, and each edge line's charge. Nothing here decides a rule
// of pexolin; every answer, stop, selection and charge is the core's.
#ifndef PEXOLIN_EXPLAIN_EXPLANATION_H_
#define PEXOLIN_EXPLAIN_EXPLANATION_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explain/input_capture.h"
#include "explain/site_texts.h"
#include "explain/text_lines.h"
#include "frame/engine.h"
#include "host/file_system.h"
#include "host/run_observer.h"

namespace pexolin {

struct RunState;

// A number as the run read it, before its check.
struct NumberRead {
  Reading reading;
  Field field;
  uint32_t line;  // 0 for the header, else the edge line's index from 1
  int32_t value;
  uint64_t offset;  // the token's bytes in the file; length 0: none was left
  uint32_t length;
  std::string token;           // its bytes
  TextPosition position;       // of its first byte, as an editor counts
  uint64_t readerLine = 0;     // the CRs before it: lines as skipLine ends them
  bool atMark = false;         // none was left: at the end-of-file mark
  bool atEnd = false;          // none was left: at the end of the file
  bool endOfFileLine = false;  // atEnd, on the empty line behind a final line end
  uint32_t lineBefore = 0;     // then: the last line, and its length
  uint64_t lineBeforeLength = 0;
  bool cut = false;                // a longer run of non-blank bytes was cut after this token
  std::optional<Excerpt> excerpt;  // its line, for the tokens a report may show

  // Where an editor shows it: behind a final line end lies no line of the
  // file, so there, at the end of the last line.
  TextPosition shownPosition() const {
    if (!endOfFileLine) return position;
    return {lineBefore, static_cast<uint32_t>(lineBeforeLength + 1)};
  }
};

// An edge line the load read whole, with its nodes in 1..kMaxNodes.
struct NamedLine {
  uint32_t index;      // from 1
  TextPosition place;  // where its first number lies, as an editor counts
  int32_t from, to;
  std::optional<int32_t> weight;  // the core's weight, once the load ended
};

struct SelectedPair {
  uint8_t from, to;  // as the edge that took it names them
  int32_t weight;    // of that edge
  bool merged;       // an edge of the pair joined two groups
  uint32_t merges;   // how many of its edges did: more than one only where a
                     // node above the node count takes part
  bool negative;     // an edge of the pair has a negative weight
  bool free;         // no line names the pair
};

struct ChargedLine {
  uint32_t index;     // from 1
  uint32_t fileLine;  // where its first number lies
  int32_t from, to, selectedCost, unselectedCost;
  bool selected;
  int32_t charge;
};

// The stop, and the token at fault where there is one.
struct StopFacts {
  Stopped stop;
  std::string message;   // as pexolin prints it, without CR LF
  const SiteText* text;  // nullptr for a location without a text
  uint32_t line;         // the edge line the check is about, 0 for the header
  std::optional<NumberRead> token;
  TextPosition position;  // of the token, when there is one; at the end of the
                          // file, the end of its last line
  std::string words;      // what was checked and what was found
};

// What the readings saw of the file, beyond its tokens.
struct InputFacts {
  std::string head;  // the first bytes of the load's reading, at most kHead
  // A reading had more bytes than are kept: no excerpt past them, and the
  // lone LFs counted in them only.
  bool cut = false;
  uint64_t loadBytes = 0;      // bytes the load's reading read
  uint64_t loneLineFeeds = 0;  // LFs without a CR, up to the load's end or a mark
  std::optional<TextPosition> firstLoneLineFeed;
  // The bytes the load's reading read behind its end (up to a mark), and
  // the line count where they start.
  std::string afterLoad;
  LineCursor afterLoadStart;
  bool afterLoadWhole = true;  // they reach the end of the file, or a mark
  // Where the second reading ended, once it closed, and whether it found
  // other bytes than the first up to there.
  std::optional<uint64_t> chargeEnd;
  bool changed = false;
};

// A fault in the rest of the file, which a stop before it kept pexolin from
// reaching.
struct OtherFault {
  NumberRead token;
  std::string words;  // what would be checked and what was found
};

struct Explanation {
  std::string path;  // as given
  InputFacts input;
  RunOutcome outcome;
  std::vector<NumberRead> numbers;    // in the order read; none that a failed read made up
  std::optional<uint64_t> loadEnd;    // where the load's reading ended, once it closed
  bool loaded = false;                // the load phase ran to its end
  std::optional<uint16_t> nodeCount;  // the load's header values, once read
  std::optional<uint16_t> edgeLines;
  std::optional<uint32_t> freePairs;  // once loaded
  std::vector<NamedLine> namedLines;
  std::vector<SelectedPair> selected;  // in the order taken
  std::vector<ChargedLine> charges;    // in file order
  // When the selection ended joined: the nodes 1..NodeCount grouped by what
  // the selected pairs connect, each group ascending.
  std::vector<std::vector<uint32_t>> groups;
  std::optional<StopFacts> stop;
  // After a stop in the load, the faults of the rest of the file, in file
  // order, and how many more there are than are told.
  std::vector<OtherFault> otherFaults;
  uint64_t moreOtherFaults = 0;

  // The result line without its CR LF ("7", "NU"); empty on a stop.
  std::string answer() const;
};

// What a run is explained for. Warnings gathers only what findWarnings
// reads, at a small part of the cost: the load's numbers (an excerpt only
// where a token may be cut), the header, the named lines, the groups, what
// the readings saw and the stop; of the second reading only the numbers
// read anew, without their places; no selected pairs, no charges and no
// other faults, for which a report reads on after a stop.
enum class Detail { Report, Warnings };

// Explains run after run on the same memory: the engine's state is
// allocated once. One per thread.
class Explainer {
 public:
  Explainer();
  ~Explainer();
  Explainer(const Explainer&) = delete;
  Explainer& operator=(const Explainer&) = delete;

  // As explain() below, at `detail`.
  Explanation explain(FileSystem& fileSystem, std::string path, Detail detail = Detail::Report);

 private:
  std::unique_ptr<RunState> state_;
};

// Runs pexolin's engine over `fileSystem`, which serves the input as pexolin
// reads it; everything told of the file comes from what the run read.
Explanation explain(FileSystem& fileSystem, std::string path);

// The explanation of the file at `path`, read as pexolin reads its input,
// without creating, changing or deleting any file.
Explanation explainFile(const std::string& path);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_EXPLANATION_H_
