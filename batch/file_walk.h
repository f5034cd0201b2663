// A directory given as a FILE: the input files beneath it, found as a
// recursive search tool finds them.
#ifndef PEXOLIN_BATCH_FILE_WALK_H_
#define PEXOLIN_BATCH_FILE_WALK_H_

#include <string>
#include <string_view>
#include <vector>

#include "batch/file_list.h"

namespace pexolin::batch {

// Which regular files a walk takes.
struct WalkFilter {
  std::vector<std::string> endings = {".in"};  // matched in any case
  bool allFiles = false;                       // every regular file
};

// Whether the file `name` ends in one of the filter's endings.
bool takes(const WalkFilter& filter, std::string_view name);

struct WalkError {
  std::string path;  // the directory, or its entry, that could not be read
  int error;         // its errno
};

// Whether `path` names a directory (through a link).
bool isDirectory(const std::string& path);

// Appends to `files` every regular file beneath the directory `root` that
// `filter` takes, as root/sub/name (root\\sub\\name on Windows), all of them
// in byte order of their paths. A symbolic link to a regular file is taken,
// one to a directory is not followed (so no walk loops). Directories that
// cannot be read are returned and the walk goes on without them.
std::vector<WalkError> addDirectory(const std::string& root, const WalkFilter& filter,
                                    FileList& files);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_WALK_H_
