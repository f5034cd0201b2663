// The host's file system, with one saving for a whole run: the input's
// second opening reads the bytes of the first from memory when the file did
// not change in between (the same file, size and modification time at the
// second open). The first reading always comes from the host, so every stop
// of the first reading and every failed open or close is the host's own; the
// second reading differs from pexolin's only for a file that changes during
// its own solve without its size or time showing it, or whose disk fails
// between the two readings.
//
// It stands as the `host` of a PathFileSystem: that maps the input name to a
// path, this does the opening, reading and closing.
#ifndef PEXOLIN_BATCH_REUSED_INPUT_FILE_SYSTEM_H_
#define PEXOLIN_BATCH_REUSED_INPUT_FILE_SYSTEM_H_

#include <sys/stat.h>

#include <cstdint>
#include <memory>

#include "host/file_system.h"

namespace pexolin::batch {

class ReusedInputFileSystem final : public FileSystem {
 public:
  // `host` does the real calls; its handles must be file descriptors.
  explicit ReusedInputFileSystem(FileSystem& host = hostFileSystem()) : host_(host) {}

  // A new run begins: its next opening is its first, read from the host.
  void startRun() { openings_ = 0; }

  // The first opening of a run is read from the host and copied; the second
  // is served from that copy when the file is unchanged. Returns the host's
  // handle or -errno.
  int32_t openForReading(const char* name) override;
  // Passed to the host.
  int32_t create(const char* name) override { return host_.create(name); }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    return host_.write(handle, data, size);
  }
  int32_t close(int32_t handle) override;

  // Whether the latest opening is served from the first reading's copy.
  bool servingCopy() const { return serving_; }

 private:
  // A larger file is copied only this far; its second reading goes on from
  // the host where the copy ends.
  static constexpr uint32_t kCopyCapacity = 1u << 20;

  FileSystem& host_;
  std::unique_ptr<uint8_t[]> copy_;  // kept from run to run, once made
  uint32_t openings_ = 0;
  int32_t handle_ = -1;     // the opening being read, if any
  struct stat first_ = {};  // the file as the first opening found it
  bool firstRegular_ = false;
  uint64_t copied_ = 0;    // bytes of the first reading held in copy_
  bool complete_ = false;  // the first reading saw the end within the copy
  bool copying_ = false;   // the first reading is still being copied
  bool serving_ = false;   // reads come from copy_
  bool resumed_ = false;   // past the copy: the host's descriptor is in place
  uint64_t offset_ = 0;    // the position in the file of the opening read
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_REUSED_INPUT_FILE_SYSTEM_H_
