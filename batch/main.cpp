// pexolin-batch: the command line's words, then the batch's one entry, which
// `python3 -m pexolin` runs too.
#include <cstdio>

#include "batch/command.h"
#include "batch/exit_status.h"
#include "frame/program.h"
#include "host/command_line.h"
#include "host/shown_path.h"

int main(int argc, char** argv) {
  // Before the first word of a message, which is LF as on Linux.
  static_cast<void>(pexolin::useBinaryStandardStreams());
  // On Windows the wide command line in UTF-8, its wildcards expanded.
  pexolin::CommandLineWords words(argc, argv);
  if (!words.unmatched().empty()) {
    static_cast<void>(std::fprintf(stderr, "pexolin-batch: no file matches %s\n",
                                   pexolin::shownPath(words.unmatched()).c_str()));
    return pexolin::batch::kUsageStatus;
  }
  return pexolin::batch::runBatchCommand(words.argc(), words.argv());
}
