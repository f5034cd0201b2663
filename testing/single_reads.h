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
  std::vector<int32_t> values;  // the four numbers
  uint64_t lineEnd;             // the offset after the line's end
  int32_t next;                 // the number after the line
  uint64_t end;                 // the offset after that number
  uint8_t status;               // the reader's status then
};

// Reads `text` from its start: four numbers, the line's end and one number
// more.
inline SingleReading readLineSingly(const std::string& text) {
  MemoryFileSystem fs;
  fs.files["in"] = text;
  static NumberReader single;  // a reader's buffer is too large for a stack
  single.open(fs, "in");
  SingleReading r;
  for (int k = 0; k < 4; ++k) r.values.push_back(single.readNumber());
  single.skipLine();
  r.lineEnd = single.offset();
  r.next = single.readNumber();
  r.end = single.offset();
  r.status = single.status();
  single.close();
  return r;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_SINGLE_READS_H_
