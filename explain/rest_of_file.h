// The rest of a reading that a stop abandoned, as a file of its own, for
// explain's own reading on: its bytes are the kept ones, and then those the
// reading reads on through the same descriptor.
#ifndef PEXOLIN_EXPLAIN_REST_OF_FILE_H_
#define PEXOLIN_EXPLAIN_REST_OF_FILE_H_

#include <cstdint>

#include "explain/kept_bytes.h"
#include "host/file_system.h"

namespace pexolin {

class RestOfFile final : public FileSystem {
 public:
  // `reading` reads on (and keeps what it reads in `kept`).
  RestOfFile(FileSystem& reading, const KeptBytes& kept) : reading_(reading), kept_(kept) {}

  // Serves the reading under `handle` from `offset` (at most kSize / 2
  // behind what was read) on, as offset 0; `ended` when the reading has met
  // the end of the file.
  void start(int32_t handle, uint64_t offset, bool ended) {
    handle_ = handle;
    next_ = offset;
    ended_ = ended;
  }

  int32_t openForReading(const char* name) override;
  int32_t create(const char* /*name*/) override { return -1; }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t /*handle*/, const uint8_t* /*data*/, uint32_t /*size*/) override {
    return -1;
  }
  int32_t close(int32_t /*handle*/) override { return 0; }

 private:
  FileSystem& reading_;
  const KeptBytes& kept_;
  int32_t handle_ = -1;
  uint64_t next_ = 0;  // the file offset of the next byte to serve
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_REST_OF_FILE_H_
