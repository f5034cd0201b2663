// A file system for running the engine on a file of any name: it serves one
// host file as the input "8-pexo~1.in" and keeps the result file
// "pexolin.out" in memory, so that a run reads that one file and writes
// nothing anywhere. The host's own open, read and close do the reading, so a
// file gives the same stops here as it gives pexolin.
#ifndef PEXOLIN_HOST_PATH_FILE_SYSTEM_H_
#define PEXOLIN_HOST_PATH_FILE_SYSTEM_H_

#include <cstdint>
#include <string_view>

#include "host/file_names.h"
#include "host/file_system.h"
#include "host/memory_result_file.h"

namespace pexolin {

class PathFileSystem final : public FileSystem {
 public:
  // `inputPath` must outlive the object. `host` does the reading.
  explicit PathFileSystem(const char* inputPath, FileSystem& host = hostFileSystem())
      : inputPath_(inputPath), host_(host) {}

  // Opens `inputPath` for the input's name; any other name does not exist.
  int32_t openForReading(const char* name) override;
  // Creates the in-memory result file for its name; any other is refused.
  int32_t create(const char* name) override;
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override;
  int32_t close(int32_t handle) override;

  // What the result file holds: empty until a run created it.
  std::string_view result() const { return result_.contents(); }
  // Handles opened and not yet closed.
  uint32_t openHandles() const { return openHandles_; }

 private:
  // No descriptor reaches this number.
  static constexpr int32_t kResultHandle = INT32_MAX;

  const char* inputPath_;
  FileSystem& host_;
  MemoryResultFile result_;
  uint32_t openHandles_ = 0;
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_PATH_FILE_SYSTEM_H_
