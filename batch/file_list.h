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

  struct ListRead {
    int error = 0;       // errno when the list could not be opened or read
    size_t nulLine = 0;  // a list of lines: the first line holding a NUL, from 1
    bool ok() const { return error == 0 && nulLine == 0; }
  };

  // Appends every path of the file at `listPath` ("-": standard input), in
  // order; empty ones are skipped. With `nulSeparated`, paths end in NUL;
  // else in LF or CR LF, and a NUL in a line is an error (the list is read no
  // further). On an error, the paths read before it stay.
  ListRead addListOf(const std::string& listPath, bool nulSeparated);

  size_t size() const { return starts_.size(); }
  // Path `index` (< size()), NUL-terminated; valid until the next add.
  const char* path(size_t index) const { return text_.data() + starts_[index]; }

 private:
  // Adds the paths that end in `bytes`, the first of them after `*partial`,
  // and leaves in `*partial` what follows the last end. Returns false when a
  // list of lines holds a NUL.
  bool addPaths(std::string_view bytes, bool nulSeparated, std::string* partial);
  void addEntry(std::string_view entry, bool nulSeparated);

  size_t lines_ = 0;  // ends of lines seen in the list being read

  std::string text_;  // the paths, each ended by a NUL
  std::vector<size_t> starts_;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_LIST_H_
