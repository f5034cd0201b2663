// The result file "pexolin.out" kept in memory, for the file systems under
// which a run writes nothing to disk (a companion's runs on a path or on
// bytes).
#ifndef PEXOLIN_HOST_MEMORY_RESULT_FILE_H_
#define PEXOLIN_HOST_MEMORY_RESULT_FILE_H_

#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/file_names.h"

namespace pexolin {

class MemoryResultFile {
 public:
  // Empties it, as a create truncates a file.
  void truncate() { length_ = 0; }

  // Appends what fits and returns how much that is. The result line always
  // fits; a longer write is taken in part, as a full disk would take it.
  int32_t write(const uint8_t* data, uint32_t size) {
    const uint32_t room = kMaxResultLine - length_;
    const uint32_t n = size < room ? size : room;
    std::memcpy(bytes_ + length_, data, n);
    length_ += n;
    return static_cast<int32_t>(n);
  }

  std::string_view contents() const { return {bytes_, length_}; }

 private:
  char bytes_[kMaxResultLine] = {};
  uint32_t length_ = 0;
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_MEMORY_RESULT_FILE_H_
