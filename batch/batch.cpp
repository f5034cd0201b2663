/*
 * Solves a list of files on a pool of workers and turns the records they hand back into lines on
 * standard output, a running count on standard error and an exit status. runBatch sets up the
 * output, the optional progress line and the sink, then gives the sink to runPool. The sink counts
 * and tallies a record before it prints it, and answers false once standard output fails. After
 * the pool ends, runBatch clears the progress line, flushes what is held, and only then reads the
 * sink's counts and tally for the status and the hint.
 */
#include "batch/batch.h"

#include <unistd.h>
#ifdef _WIN32
#include <thread>
#else
#include <sched.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "batch/line_output.h"
#include "batch/pool.h"
#include "batch/progress.h"
#include "batch/solve_file.h"
#include "explain/explain.h"
#include "host/output_error.h"
#include "host/shown_path.h"

namespace pexolin::batch {
namespace {

// How the files stopped: each stop message, how many files gave it, and of
// those, the warnings that explain it.
struct StopTally {
  struct Stop {
    size_t files = 0;
    std::map<std::string, size_t> causes;  // with --warnings: kind, files
  };
  // Keyed by the whole stop message, so the same error number at two addresses counts as two
  // different stops.
  std::map<std::string, Stop> stops;

  void add(const FileNotes& notes) {
    if (notes.stop.empty()) return;
    Stop& stop = stops[notes.stop];
    ++stop.files;
    // A file brings at most one cause, so the causes of a stop add up to no more than its files.
    if (!notes.stopCause.empty()) ++stop.causes[notes.stopCause];
  }
};

// Prints each record's line as it comes, and holds the lines back only for
// as long as the next record is not there yet.
class PrintLines final : public PoolSink<FileRecord> {
 public:
  PrintLines(const FileList& files, LineOutput& output, const Options& options, Progress* progress)
      : files_(files), output_(output), options_(options), progress_(progress) {}

  bool take(size_t index, FileRecord& record) override {
    (record.good ? passed_ : failed_) += 1;
    // The notes are copied out of the record's text. A text of "7" and three NULs gives three
    // empty notes, and its line is "7".
    const FileNotes notes = notesOf(record);
    tally_.add(notes);
    if (!notes.unrecorded.empty()) {
      ++unrecorded_;
      // The complaint goes to standard error, where the progress line stands, so that line is
      // erased first.
      if (progress_ != nullptr) progress_->erase();
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: %s\n", notes.unrecorded.c_str()));
    }
    if (options_.json) {
      line_.assign(lineOf(record));
    } else {
      line_.assign(shownPath(files_.path(index)));
      line_ += '\t';
      line_ += lineOf(record);
    }
    line_ += '\n';
    // --quiet: the files that passed go without a line.
    if (options_.quiet && record.good) return drawProgress();
    // False means that standard output failed. runBatch then takes the reason from the same
    // LineOutput when the pool ends as Abandoned.
    return output_.addLine(line_) && drawProgress();
  }

  bool idle() override { return output_.flush() && drawProgress(); }

  size_t passed() const { return passed_; }
  size_t failed() const { return failed_; }
  size_t unrecorded() const { return unrecorded_; }
  const StopTally& tally() const { return tally_; }

 private:
  // The lines so far go out before the progress line is drawn anew.
  bool drawProgress() {
    if (progress_ == nullptr || !progress_->due()) return true;
    if (!output_.flush()) return false;
    // take has already counted the record in hand, so the number drawn includes it, also when
    // --quiet prints no line for it.
    progress_->draw(passed_ + failed_);
    return true;
  }

  // The sink owns none of these four: they must outlive it. progress_ is null when no progress
  // line is shown.
  const FileList& files_;
  LineOutput& output_;
  const Options& options_;
  Progress* progress_;
  std::string line_;
  size_t passed_ = 0;
  size_t failed_ = 0;
  size_t unrecorded_ = 0;
  StopTally tally_;
};

// When most files stop alike, the likely cause is rarely in the file and
// often in how the files were made: one line on standard error says so.
void hintAtCommonStop(const StopTally& tally, size_t files, bool warnings) {
  if (files < kHintFiles) return;
  const auto most = std::ranges::max_element(
      tally.stops, [](const auto& a, const auto& b) { return a.second.files < b.second.files; });
  // The end test comes first, as no file may have stopped. More than half of all files is needed,
  // answers included: of 10 files, 5 alike give no hint and 6 do. A tie for the most can therefore
  // never pass.
  if (most == tally.stops.end() || most->second.files * 2 <= files) return;
  const std::string& message = most->first;
  const StopTally::Stop& stop = most->second;
  std::string hint =
      groupedNumber(stop.files) + " of " + groupedNumber(files) + " files stopped with " + message;
  if (warnings) {
    // Here the most frequent cause is enough, without a majority: with counts of 2 and 3 under one
    // stop, the hint names the second and says 3. On a tie the first in key order is taken.
    const auto cause = std::ranges::max_element(
        stop.causes, [](const auto& a, const auto& b) { return a.second < b.second; });
    if (cause == stop.causes.end()) {
      hint += ", which no warning explains: pexolin-explain FILE says what is wrong";
    } else {
      hint += ", " + groupedNumber(cause->second) + " of them with the warning " + cause->first +
              ", which explains it: pexolin-explain FILE says how to mend it";
    }
  } else {
    if (const auto causes = usualCauses(message)) hint += "; its usual causes: " + *causes;
    hint += ". Run with --warnings, or pexolin-explain FILE, to see which it is.";
  }
  static_cast<void>(std::fprintf(stderr, "pexolin-batch: %s\n", hint.c_str()));
}

}  // namespace

int defaultJobs() {
#ifdef _WIN32
  const unsigned threads = std::thread::hardware_concurrency();
  return threads > 0 ? static_cast<int>(threads) : 1;
#else
  cpu_set_t cores;
  // The affinity mask counts the cores this process may use: a process bound to 2 of 16 gets 2
  // workers. The call fails when the kernel's mask is larger than cpu_set_t, and then the count of
  // online cores serves.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return CPU_COUNT(&cores);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
#endif
}

int runBatch(const Options& options, const FileList& files, const std::atomic<bool>* cancel) {
  const bool showProgress =
      options.progress == Options::Progress::On ||
      (options.progress == Options::Progress::Auto && isatty(STDERR_FILENO) == 1);
  std::optional<Progress> progress;
  if (showProgress) progress.emplace(STDERR_FILENO, files.size());
  // Lines for a terminal would land on the progress line: it goes first.
  std::function<void()> clearProgress;
  // The callback refers to the optional above, which is declared before the output and so outlives
  // it. It stays empty when standard output is no terminal.
  if (progress && isatty(STDOUT_FILENO) == 1) clearProgress = [&] { progress->erase(); };
  LineOutput output(STDOUT_FILENO, clearProgress);
  PrintLines lines(files, output, options, progress ? &*progress : nullptr);
  const int jobs = options.jobs > 0 ? options.jobs : defaultJobs();
  // The workers read paths straight from the list's text, so nothing may be added to `files` until
  // runPool returns.
  const PoolOutcome outcome = runPool<SolveSpace>(
      files.size(), jobs,
      [&](size_t index, SolveSpace& space) { return solveFile(files.path(index), options, space); },
      lines, PoolControl{cancel});

  if (progress) progress->erase();
  if (outcome.end == PoolEnd::Finished && options.check && !options.json) {
    output.addLine(std::to_string(lines.passed()) + " passed, " + std::to_string(lines.failed()) +
                   " failed\n");
  }
  // Lines already solved go out before any complaint.
  const bool written = output.flush();
  // How the pool ended outranks a failed flush: a cancelled run returns kBreakStatus even when its
  // last lines could not be written.
  switch (outcome.end) {
    case PoolEnd::Finished:
      break;
    case PoolEnd::Abandoned:
      reportOutputError("pexolin-batch", output.error());
      return kOutputStatus;
    case PoolEnd::Cancelled:
      return kBreakStatus;
    case PoolEnd::StartFailed:
      static_cast<void>(std::fprintf(stderr, "pexolin-batch: cannot start a worker thread: %s\n",
                                     outcome.error.c_str()));
      return kNoWorkerStatus;
    case PoolEnd::SolveFailed:
      static_cast<void>(
          std::fprintf(stderr, "pexolin-batch: a worker failed (%s) while solving %s\n",
                       outcome.error.c_str(), shownPath(files.path(outcome.index)).c_str()));
      return kLostWorkerStatus;
  }
  if (!written) {
    reportOutputError("pexolin-batch", output.error());
    return kOutputStatus;
  }
  // Only a finished run gets here, so the tally covers the whole list.
  hintAtCommonStop(lines.tally(), files.size(), options.warnings || options.strict);
  // An unwritten answer outranks failed files: one of the first and three of the second give 73,
  // not 1. An empty list gives 0.
  if (lines.unrecorded() > 0) return kUnrecordedStatus;
  return lines.failed() == 0 ? 0 : 1;
}

}  // namespace pexolin::batch
