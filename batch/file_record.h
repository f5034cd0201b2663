// What a batch prints for one file, as a worker hands it to the parent.
#ifndef PEXOLIN_BATCH_FILE_RECORD_H_
#define PEXOLIN_BATCH_FILE_RECORD_H_

#include <string>

namespace pexolin::batch {

struct FileRecord {
  // The file ended normally (with --check: it matched its stored answer).
  bool good = false;
  // What follows the path and the tab on its line, without the LF.
  std::string text;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_RECORD_H_
