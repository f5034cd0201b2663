#include "batch/batch.h"

#include <unistd.h>
#ifdef _WIN32
#include <thread>
#else
#include <sched.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/line_output.h"
#include "batch/shown_path.h"
#include "batch/solve_file.h"
#include "batch/thread_workers.h"
#include "batch/workers.h"

namespace pexolin::batch {
namespace {

// Prints each record's line as it comes, and holds the lines back only for
// as long as the next record is not there yet.
class PrintLines final : public RecordSink {
 public:
  PrintLines(const FileList& files, LineOutput& output) : files_(files), output_(output) {}

  bool take(size_t index, const FileRecord& record) override {
    (record.good ? passed_ : failed_) += 1;
    line_.assign(shownPath(files_.path(index)));
    line_ += '\t';
    line_ += record.text;
    line_ += '\n';
    return output_.addLine(line_);
  }

  bool idle() override { return output_.flush(); }

  size_t passed() const { return passed_; }
  size_t failed() const { return failed_; }

 private:
  const FileList& files_;
  LineOutput& output_;
  std::string line_;
  size_t passed_ = 0;
  size_t failed_ = 0;
};

#ifndef _WIN32
// Opening a regular file or a directory, or failing to open a path, never
// waits; opening anything else (a FIFO, a device) may.
bool openMayWait(const char* path) {
  struct stat file = {};
  if (::stat(path, &file) != 0) return false;
  return !S_ISREG(file.st_mode) && !S_ISDIR(file.st_mode);
}
#endif

void reportOutputError(int error) {
  // A reader that went away (`| head`) is the usual end of a pipeline, not an
  // error to report.
  if (error != EPIPE) {
    static_cast<void>(std::fprintf(stderr, "pexolin-batch: cannot write standard output: %s\n",
                                   std::strerror(error)));
  }
}

}  // namespace

int defaultJobs() {
#ifdef _WIN32
  const unsigned threads = std::thread::hardware_concurrency();
  return threads > 0 ? static_cast<int>(threads) : 1;
#else
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return CPU_COUNT(&cores);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
#endif
}

int runBatch(const Options& options, const FileList& files) {
  LineOutput output(STDOUT_FILENO);
  PrintLines lines(files, output);
  const int jobs = options.jobs > 0 ? options.jobs : defaultJobs();
#ifdef _WIN32
  // Windows has no fork: threads, each with a space of its own.
  const WorkersOutcome outcome = runThreadWorkers(
      files.size(), jobs,
      [&](size_t index, SolveSpace& space) { return solveFile(files.path(index), options, space); },
      lines);
#else
  const WorkersOutcome outcome = runWorkers(
      files.size(), jobs, [&](size_t index) { return solveFile(files.path(index), options); },
      [&](size_t index) { return openMayWait(files.path(index)); }, lines);
#endif

  if (outcome.end == WorkersEnd::Finished && options.check) {
    output.addLine(std::to_string(lines.passed()) + " passed, " + std::to_string(lines.failed()) +
                   " failed\n");
  }
  // Lines already solved go out before any complaint.
  const bool written = output.flush();
  switch (outcome.end) {
    case WorkersEnd::Finished:
      break;
    case WorkersEnd::Abandoned:
      reportOutputError(output.error());
      return kOutputStatus;
    case WorkersEnd::StartFailed:
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: %s\n", outcome.error.c_str()));
      return kNoWorkerStatus;
    case WorkersEnd::WorkerLost:
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: %s while solving %s\n",
                                     outcome.error.c_str(),
                                     shownPath(files.path(outcome.index)).c_str()));
      return kLostWorkerStatus;
  }
  if (!written) {
    reportOutputError(output.error());
    return kOutputStatus;
  }
  return lines.failed() == 0 ? 0 : 1;
}

}  // namespace pexolin::batch
