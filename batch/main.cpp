// pexolin-batch: solves many input files in one run, on every core, with
// answers byte for byte pexolin's.
#include <cstdio>
#include <cstring>

#include "batch/batch.h"
#include "batch/file_list.h"
#include "batch/options.h"
#include "batch/shown_path.h"
#include "frame/program.h"

int main(int argc, char** argv) {
  using namespace pexolin::batch;
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case Action::Help:
      static_cast<void>(std::fputs(kHelp, stdout));
      return 0;
    case Action::Version:
      std::puts("pexolin-batch " PEXOLIN_VERSION);
      return 0;
    case Action::UsageError:
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: %s\n%s", line.error.c_str(), kUsage));
      return kUsageStatus;
    case Action::Run:
      break;
  }
  // As in pexolin: a host that refuses a handler still runs the batch.
  static_cast<void>(pexolin::installSignalHandlers());

  FileList files;
  for (const std::string& file : line.options.files) files.add(file);
  for (const std::string& list : line.options.lists) {
    if (const int status = files.addLinesOf(list); status != 0) {
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: cannot read %s: %s\n",
                                     shownPath(list).c_str(), std::strerror(-status)));
      return kNoInputStatus;
    }
  }
  return runBatch(line.options, files);
}
