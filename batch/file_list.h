// The paths a batch solves, in order: kept as one block of text, so that a
// list of a million paths costs little more than its own bytes.
#ifndef PEXOLIN_BATCH_FILE_LIST_H_
#define PEXOLIN_BATCH_FILE_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pexolin::batch {

class FileList {
 public:
  // Appends `path` as given.
  void add(std::string_view path);

  // Appends every line of the file at `listPath` ("-": standard input),
  // split at LF; empty lines are skipped. Returns 0, or -errno when the list
  // cannot be opened or read (the paths read so far stay).
  int addLinesOf(const std::string& listPath);

  size_t size() const { return starts_.size(); }
  // Path `index` (< size()), NUL-terminated; valid until the next add.
  const char* path(size_t index) const { return text_.data() + starts_[index]; }

 private:
  void addLines(std::string_view bytes, std::string* partial);

  std::string text_;  // the paths, each ended by a NUL
  std::vector<size_t> starts_;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_LIST_H_
