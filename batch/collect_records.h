// A sink for the batch's worker tests, beside the workers, so that testing/
// includes no companion: keeps every record with its index, counts the
// parent's waits, and may stop taking after a number of records.
#ifndef PEXOLIN_BATCH_COLLECT_RECORDS_H_
#define PEXOLIN_BATCH_COLLECT_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch/file_record.h"
#include "batch/pool.h"

namespace pexolin::batch {

class Collect final : public PoolSink<FileRecord> {
 public:
  explicit Collect(size_t takeAtMost = SIZE_MAX) : takeAtMost_(takeAtMost) {}
  bool take(size_t index, FileRecord& record) override {
    indices.push_back(index);
    records.push_back(record);
    return records.size() < takeAtMost_;
  }
  bool idle() override {
    ++waits;
    return true;
  }
  std::vector<size_t> indices;
  std::vector<FileRecord> records;
  int waits = 0;

 private:
  size_t takeAtMost_;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_COLLECT_RECORDS_H_
