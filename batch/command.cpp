#include "batch/command.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "batch/batch.h"
#include "batch/file_list.h"
#include "batch/file_walk.h"
#include "batch/options.h"
#include "batch/progress.h"
#include "batch/record_answer.h"
#include "frame/program.h"
#include "host/option_table.h"
#include "host/output_error.h"
#include "host/shown_path.h"

namespace pexolin::batch {

int runBatchCommand(int argc, char** argv, const std::atomic<bool>* cancel) {
  // Before the first word of help or usage, which are LF as on Linux.
  static_cast<void>(pexolin::useBinaryStandardStreams());
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case Action::Help:
    case Action::Version:
      // A help that could not be written is no success.
      if (const int error = writeStandardOutput(
              line.action == Action::Help ? kHelp : "pexolin-batch " PEXOLIN_VERSION "\n");
          error != 0) {
        reportOutputError("pexolin-batch", error);
        return kOutputStatus;
      }
      return kGoodStatus;
    case Action::UsageError:
      reportUsageError("pexolin-batch", line.error, kUsage);
      return kUsageStatus;
    case Action::Run:
      break;
  }
    // A file's analysis (--warnings) frees what it allocated before the next
    // one starts: kept in the heap rather than given back, that memory serves
    // the next file without new pages to fault in.
#ifdef M_MMAP_THRESHOLD  // glibc's
  if (line.options.warnings || line.options.strict) {
    static_cast<void>(mallopt(M_MMAP_THRESHOLD, 64 << 20));
    static_cast<void>(mallopt(M_TRIM_THRESHOLD, 256 << 20));
  }
#endif
  // As in pexolin: a host that refuses a handler still runs the batch. A
  // break leaves no temporary file and no progress line behind, and ends
  // the batch by the break, so that a shell loop around it stops too.
  static_cast<void>(pexolin::installCompanionSignalHandlers([] {
    removeHeldTemporaries();
    Progress::eraseOnBreak();
  }));

  FileList files;
  // A directory is searched; anything else, a missing path too, is solved
  // as given, and gets the stop pexolin would give it.
  bool unreadDirectory = false;
  size_t directories = 0;
  for (const std::string& file : line.options.files) {
    if (!isDirectory(file)) {
      files.add(file);
      continue;
    }
    ++directories;
    for (const WalkError& error : addDirectory(file, line.options.walk, files)) {
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: cannot read %s: %s\n",
                                     shownPath(error.path).c_str(), std::strerror(error.error)));
      unreadDirectory = true;
    }
  }
  for (const std::string& list : line.options.lists) {
    const FileList::ListRead read = files.addListOf(list, line.options.nulSeparated);
    if (read.error != 0) {
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: cannot read %s: %s\n",
                                     shownPath(list).c_str(), std::strerror(read.error)));
      return kNoInputStatus;
    }
    if (read.nulLine != 0) {
      // Cut at the NUL, the line would name another file than the one meant.
      static_cast<void>(std::fprintf(stderr,
                                     "pexolin-batch: %s: line %zu holds a NUL byte (a list of "
                                     "NUL-separated paths needs --null)\n",
                                     shownPath(list).c_str(), read.nulLine));
      return kListDataStatus;
    }
  }
  // A find that matched nothing is as much a mistake as no FILE at all.
  if (files.size() == 0 && directories > 0) {
    static_cast<void>(std::fprintf(stderr, "pexolin-batch: no input files: %s\n",
                                   line.options.walk.allFiles
                                       ? "the directories hold no regular file"
                                       : "no file in the directories has the ending (--ext and "
                                         "--all-files take others)"));
    return unreadDirectory ? kNoInputStatus : kUsageStatus;
  }
  if (files.size() == 0) {
    static_cast<void>(std::fprintf(
        stderr, "pexolin-batch: no input files: %s\n",
        line.options.lists.size() == 1
            ? ("the list " + shownPath(line.options.lists.front()) + " holds no path").c_str()
            : "the lists hold no path"));
    return kUsageStatus;
  }
  // This task's share of an array job; a share may be empty (more tasks
  // than files), and that is no error.
  if (line.options.shards > 1) {
    FileList share;
    for (size_t i = line.options.shard; i < files.size(); i += line.options.shards) {
      share.add(files.path(i));
    }
    files = std::move(share);
  }
  const int status = runBatch(line.options, files, cancel);
  // The files were solved; the ones that could not be found are told.
  if (unreadDirectory && (status == kGoodStatus || status == kFailedStatus)) return kNoInputStatus;
  return status;
}

}  // namespace pexolin::batch
