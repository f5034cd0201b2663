// The reference the fast line readers are held to: what the number reader's
// single reads (four readNumber and a skipLine) make of a line.
#ifndef PEXOLIN_TESTING_SINGLE_READS_H_
#define PEXOLIN_TESTING_SINGLE_READS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "textio/number_reader.h"

namespace pexolin {

struct SingleReading {
  std::vector<int32_t> values;    // the four numbers
  std::vector<uint64_t> starts;   // where their tokens start
  std::vector<uint32_t> lengths;  // and how long they are
  uint64_t lineEnd;               // the offset after the line's end
  uint8_t lineStatus;             // the reader's status there
  int32_t next;                   // the number after the line
  uint64_t end;                   // the offset after that number
  uint8_t status;                 // the reader's status then
};

// Reads `text` from its start: four numbers, the line's end and one number
// more.
inline SingleReading readLineSingly(const std::string& text) {
  MemoryFileSystem fs;
  fs.files["in"] = text;
  static NumberReader single;  // a reader's buffer is too large for a stack
  single.open(fs, "in");
  SingleReading r;
  for (int k = 0; k < 4; ++k) {
    r.values.push_back(single.readNumber());
    r.starts.push_back(single.tokenStart());
    r.lengths.push_back(single.tokenLength());
  }
  single.skipLine();
  r.lineEnd = single.offset();
  r.lineStatus = single.status();
  r.next = single.readNumber();
  r.end = single.offset();
  r.status = single.status();
  single.close();
  return r;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_SINGLE_READS_H_
