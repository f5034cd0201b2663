// An in-memory file system for tests: named byte strings, reads in chunks of
// a chosen size (to cross block boundaries), files that change between two
// openings, and any one operation made to fail with a chosen errno.
#ifndef PEXOLIN_TESTING_MEMORY_FILE_SYSTEM_H_
#define PEXOLIN_TESTING_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace pexolin {

class MemoryFileSystem final : public FileSystem {
 public:
  enum class Operation { OpenForReading, Create, Read, Write, Close };

  std::map<std::string, std::string> files;
  // What a file holds from its second opening for reading on: entry i
  // replaces its bytes at the (i + 2)th opening, as if someone had written
  // it anew in between. Openings beyond the list find the last bytes.
  std::map<std::string, std::vector<std::string>> laterContents;
  uint32_t readChunk = 1u << 20;   // most bytes one read returns
  uint32_t writeLimit = 1u << 20;  // bytes the disk still takes, in all

  // Makes call number `nth` (counted from 1) of `operation` fail with
  // `error`.
  void failCall(Operation operation, uint32_t nth, int error);

  uint32_t calls(Operation operation) const;
  uint32_t openHandles() const;

  int32_t openForReading(const char* name) override;
  int32_t create(const char* name) override;
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override;
  int32_t close(int32_t handle) override;

 private:
  struct OpenFile {
    std::string name;
    size_t position = 0;
    bool open = false;
  };
  struct Fault {
    Operation operation;
    uint32_t nth;
    int error;
  };

  // Counts the call; returns the errno it must fail with, or 0.
  int count(Operation operation);

  std::vector<OpenFile> handles_;
  std::vector<Fault> faults_;
  std::map<Operation, uint32_t> calls_;
  std::map<std::string, uint32_t> openings_;  // for reading, by name
};

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_MEMORY_FILE_SYSTEM_H_
