// A file system for running the engine on bytes in memory: the bytes are the
// input "8-pexo~1.in", as often as it is opened, each opening read from the
// start; the result file "pexolin.out" is kept in memory. Nothing touches a
// disk. For the companions that are handed a file's bytes, not its path
// (the page, the Python module).
#ifndef PEXOLIN_HOST_BYTES_FILE_SYSTEM_H_
#define PEXOLIN_HOST_BYTES_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/file_names.h"
#include "host/file_system.h"
#include "host/memory_result_file.h"

namespace pexolin {

class BytesFileSystem final : public FileSystem {
 public:
  // `bytes` must outlive the object and stay unchanged while it is used.
  explicit BytesFileSystem(std::string_view bytes) : bytes_(bytes) {}

  // A new handle on the bytes for the input's name; any other name does not
  // exist.
  int32_t openForReading(const char* name) override;
  // The in-memory result file for its name, emptied; any other is refused.
  int32_t create(const char* name) override;
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override;
  int32_t close(int32_t handle) override;

  // What the result file holds: empty until a run created it.
  std::string_view result() const { return result_.contents(); }

 private:
  static constexpr int32_t kResultHandle = INT32_MAX;
  static constexpr size_t kClosed = SIZE_MAX;

  bool isOpenInput(int32_t handle) const;

  std::string_view bytes_;
  std::vector<size_t> positions_;  // of each opening, kClosed once closed
  MemoryResultFile result_;
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_BYTES_FILE_SYSTEM_H_
