/*
 * Serves the file calls from the strings in `files`, with a handle being an index into `handles_`.
 * Entries are marked closed but stay in the vector, so a handle is not given out twice and its
 * later use can be told. Calls are numbered by count(), which also looks up a planned fault, and
 * failures come back as negated errno values.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pexolin {

void MemoryFileSystem::failCall(Operation operation, uint32_t nth, int error) {
  faults_.push_back(Fault{operation, nth, error});
}

uint32_t MemoryFileSystem::calls(Operation operation) const {
  const auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

uint32_t MemoryFileSystem::openHandles() const {
  return static_cast<uint32_t>(
      std::count_if(handles_.begin(), handles_.end(), [](const OpenFile& f) { return f.open; }));
}

int MemoryFileSystem::count(Operation operation) {
  // Failed calls are numbered too. The number only rises, so a fault fires at most once; of two
  // for the same call, the first added wins.
  const uint32_t n = ++calls_[operation];
  for (const Fault& fault : faults_) {
    if (fault.operation == operation && fault.nth == n) return fault.error;
  }
  return 0;
}

int32_t MemoryFileSystem::openForReading(const char* name) {
  // The file changes before the opening, whether or not that opening fails.
  const uint32_t opening = ++openings_[name];
  const auto later = laterContents.find(name);
  // With one entry, opening 2 takes entry 0 and opening 3 keeps those bytes.
  if (opening >= 2 && later != laterContents.end() && opening - 2 < later->second.size()) {
    files[name] = later->second[opening - 2];
  }
  if (const int error = count(Operation::OpenForReading)) return -error;
  if (files.find(name) == files.end()) return -ENOENT;
  handles_.push_back(OpenFile{name, 0, true});
  return static_cast<int32_t>(handles_.size() - 1);
}

int32_t MemoryFileSystem::create(const char* name) {
  // Looked up before the clear, so a create made to fail leaves the old bytes.
  if (const int error = count(Operation::Create)) return -error;
  files[name].clear();
  handles_.push_back(OpenFile{name, 0, true});
  return static_cast<int32_t>(handles_.size() - 1);
}

int32_t MemoryFileSystem::read(int32_t handle, uint8_t* data, uint32_t size) {
  if (const int error = count(Operation::Read)) {
    // Nothing promises that a failed read leaves the buffer alone: leave it
    // full of digits, so that a reader that still trusts it shows.
    std::memset(data, '7', size);
    return -error;
  }
  OpenFile& file = handles_.at(static_cast<size_t>(handle));
  if (!file.open) return -EBADF;
  const std::string& bytes = files[file.name];
  const size_t n = std::min<size_t>({size, readChunk, bytes.size() - file.position});
  std::memcpy(data, bytes.data() + file.position, n);
  file.position += n;
  return static_cast<int32_t>(n);
}

int32_t MemoryFileSystem::write(int32_t handle, const uint8_t* data, uint32_t size) {
  if (const int error = count(Operation::Write)) return -error;
  OpenFile& file = handles_.at(static_cast<size_t>(handle));
  if (!file.open) return -EBADF;
  // A full disk shows as a short count, not an error: with 5 bytes left, writing 8 returns 5, then
  // 0.
  const size_t n = std::min(size, writeLimit);
  files[file.name].append(reinterpret_cast<const char*>(data), n);
  writeLimit -= static_cast<uint32_t>(n);
  return static_cast<int32_t>(n);
}

int32_t MemoryFileSystem::close(int32_t handle) {
  OpenFile& file = handles_.at(static_cast<size_t>(handle));
  if (!file.open) return -EBADF;
  // Marked before the fault is looked up, so a close made to fail still releases the handle.
  file.open = false;
  if (const int error = count(Operation::Close)) return -error;
  return 0;
}

}  // namespace pexolin
