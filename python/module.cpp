// pexolin._pexolin: the engine for Python. Each call runs the very same
// phases as pexolin on a RunState of the solving thread's, with the GIL
// released, so Python threads (and solve_many's own) solve side by side.
// The outcome goes back as a plain tuple; pexolin/__init__.py makes it an
// Outcome.
//
// Ctrl-C: a run on the calling thread hears SIGINT as an interrupted call
// (Python's handler does not restart calls), checks Python's signals and,
// when they raise, ends the run with an error of its own: the outcome is
// dropped and the exception goes to the caller. solve_many solves on
// pexolin-batch's worker pool (batch/pool.h); its caller's thread checks the
// signals while it waits, then the pool wakes those of its threads that are
// blocked in a call.
#include <fcntl.h>
#include <pthread.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "batch/command.h"
#include "batch/options.h"
#include "batch/pool.h"
#include "batch/solve_file.h"
#include "explain/explain.h"
#include "frame/engine.h"
#include "host/bytes_file_system.h"
#include "host/file_names.h"
#include "host/path_file_system.h"
#include "host/shown_path.h"

namespace py = pybind11;

namespace pexolin {
namespace {

// The host's calls, with an interrupted open or read ending the run when
// the caller is to stop (Python's signals raised, or solve_many cancelled)
// and repeated otherwise, as pexolin repeats it.
class InterruptibleHost final : public FileSystem {
 public:
  // `cancelled` (or none) is set by another thread; `checkSignals`: this
  // thread holds the GIL's state and may check Python's signals.
  InterruptibleHost(const std::atomic<bool>* cancelled, bool checkSignals)
      : cancelled_(cancelled), checkSignals_(checkSignals) {}

  int32_t openForReading(const char* name) override {
    // A break that came before the call would wake no open that waits (a
    // FIFO without a writer): it is looked for first.
    if (toStop()) return -EINTR;
    for (;;) {
      const int32_t fd = host_.openForReading(name);
      if (fd != -EINTR || toStop()) return fd;
    }
  }
  int32_t create(const char* name) override { return host_.create(name); }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    for (;;) {
      const int32_t n = host_.read(handle, data, size);
      if (n != -EINTR || toStop()) return n;
    }
  }
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    return host_.write(handle, data, size);
  }
  int32_t close(int32_t handle) override { return host_.close(handle); }

  bool interrupted() const { return interrupted_; }

 private:
  // The host's own calls, which repeat an interrupted call themselves.
  struct Once final : FileSystem {
    int32_t openForReading(const char* name) override {
      const int fd = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
      return fd >= 0 ? fd : -errno;
    }
    int32_t create(const char* name) override { return hostFileSystem().create(name); }
    int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
      const ssize_t n = ::read(handle, data, size);
      return n >= 0 ? static_cast<int32_t>(n) : -errno;
    }
    int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
      return hostFileSystem().write(handle, data, size);
    }
    int32_t close(int32_t handle) override { return hostFileSystem().close(handle); }
  };

  bool toStop() {
    if (cancelled_ != nullptr && cancelled_->load()) interrupted_ = true;
    if (!interrupted_ && checkSignals_) {
      py::gil_scoped_acquire gil;
      // On a raise the error stays set for the caller to throw.
      if (PyErr_CheckSignals() != 0) interrupted_ = true;
    }
    return interrupted_;
  }

  Once host_;
  const std::atomic<bool>* cancelled_;
  bool checkSignals_;
  bool interrupted_ = false;
};

// kind, line or None, column or None, message, cause.
using WarningTuple =
    std::tuple<std::string, std::optional<uint32_t>, std::optional<uint32_t>, std::string, bool>;
// Each kind of warning with how many the file has of it, kept or not.
using WarningCounts = std::vector<std::pair<std::string, uint64_t>>;
// status, stop number (0: none), stop location ("SSSS:OOOO", empty when
// none), stop message without CR LF, result bytes, warnings (None unless
// asked for), their counts.
using OutcomeTuple = std::tuple<int, int, std::string, std::string, py::bytes,
                                std::optional<std::vector<WarningTuple>>, WarningCounts>;

// What a run gives, held without the GIL until it becomes a tuple.
struct Solved {
  RunOutcome outcome;
  std::optional<std::vector<WarningTuple>> warnings;
  WarningCounts counts;
};

// Which warnings a run keeps: none, kWarningsPerKind of each kind (as the
// command line shows them), or all. The values are Python's.
enum class Keep { None = 0, Capped = 1, All = 2 };

OutcomeTuple toTuple(const Solved& s) {
  const RunOutcome& o = s.outcome;
  std::string message;
  std::string location;
  if (o.stopped) {
    char line[kStopMessageLength];
    message.assign(line, formatStopLine(o.stop, line));
    char at[kLocationLength];
    formatLocation(o.stop.site, at);
    location.assign(at, kLocationLength);
  }
  return {o.exitStatus(),
          o.stopped ? o.stop.number : 0,
          location,
          message,
          py::bytes(o.stopped ? std::string() : std::string(o.result, o.resultLength)),
          s.warnings,
          s.counts};
}

// One state per thread that solves, made at its first file: 500 KB is too
// much for a stack and too much to allocate per file.
RunState& threadState() {
  thread_local const std::unique_ptr<RunState> state = std::make_unique<RunState>();
  return *state;
}

// The lean run of pexolin-batch --warnings, on an explainer of the thread's.
// With Keep::Capped a kind's warnings past the first kWarningsPerKind are
// only counted; the cause, which comes first, is always kept.
Solved solveWarned(FileSystem& fileSystem, const std::string& path, Keep keep) {
  thread_local const std::unique_ptr<Explainer> explainer = std::make_unique<Explainer>();
  const Explanation x = explainer->explain(fileSystem, path, Detail::Warnings);
  Solved s{x.outcome, std::vector<WarningTuple>(), {}};
  for (const Warning& w : findWarnings(x)) {
    const std::string kind = kindName(w.kind);
    auto counted = std::ranges::find(s.counts, kind, &WarningCounts::value_type::first);
    if (counted == s.counts.end()) counted = s.counts.emplace(s.counts.end(), kind, 0);
    if (keep == Keep::Capped && counted->second >= kWarningsPerKind) {
      ++counted->second;
      continue;
    }
    ++counted->second;
    std::optional<uint32_t> line, column;
    if (w.place) line = w.place->line, column = w.place->column;
    s.warnings->emplace_back(kind, line, column, utf8FromBytes(w.message), w.cause);
  }
  return s;
}

// One input: contents, or the path of a file read through `host`.
Solved solveOne(std::string_view item, bool isPath, Keep keep, FileSystem& host) {
  if (isPath) {
    const std::string path(item);
    PathFileSystem fileSystem(path.c_str(), host);
    if (keep != Keep::None) return solveWarned(fileSystem, path, keep);
    return {runEngine(threadState(), fileSystem), std::nullopt, {}};
  }
  BytesFileSystem fileSystem(item);
  if (keep != Keep::None) return solveWarned(fileSystem, kInputFileName, keep);
  return {runEngine(threadState(), fileSystem), std::nullopt, {}};
}

// A view of a bytes object, which the caller's reference keeps alive and
// unchanged (bytes are immutable) while the GIL is released.
std::string_view viewOf(const py::handle& bytes) {
  return {PyBytes_AS_STRING(bytes.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

// Solves a path (as the OS takes it) or contents, both bytes.
OutcomeTuple solveTuple(const py::bytes& item, bool isPath, int warnings) {
  const std::string_view view = viewOf(item);
  Solved s;
  bool interrupted;
  {
    py::gil_scoped_release release;
    InterruptibleHost host(nullptr, true);
    s = solveOne(view, isPath, static_cast<Keep>(warnings), host);
    interrupted = host.interrupted();
  }
  if (interrupted) throw py::error_already_set();
  return toTuple(s);
}

// solve_many's outcomes, kept in the order of the items as the pool hands
// them on. Python's signals are checked while the caller waits and every
// so many records; one that raises ends the run.
class KeepOutcomes final : public batch::PoolSink<Solved> {
 public:
  KeepOutcomes(std::vector<Solved>& results, std::atomic<bool>& cancelled)
      : results_(results), cancelled_(cancelled) {}

  bool take(size_t index, Solved& solved) override {
    results_[index] = std::move(solved);
    return ++taken_ % kCheckEvery != 0 || !signalled();
  }
  bool idle() override { return true; }
  bool stillWaiting() override { return !signalled(); }
  bool interrupted() const { return interrupted_; }

 private:
  static constexpr size_t kCheckEvery = 4096;

  bool signalled() {
    py::gil_scoped_acquire gil;
    // On a raise the error stays set for the caller to throw.
    if (PyErr_CheckSignals() != 0) {
      interrupted_ = true;
      cancelled_ = true;
    }
    return interrupted_;
  }

  std::vector<Solved>& results_;
  std::atomic<bool>& cancelled_;
  size_t taken_ = 0;
  bool interrupted_ = false;
};

// What a pool thread of solve_many reuses: the host that ends its calls on
// a cancel. The run state and the explainer are the thread's own.
struct ManySpace {
  std::optional<InterruptibleHost> host;
};

// Solves `items` (each a path where `isPath[i]` is 1, otherwise contents,
// all bytes) on `jobs` threads of the batch's pool; the outcomes are in the
// order of `items`. A thread that cannot be started, or a solve that fails,
// ends the run: the threads are joined, then the error is raised.
std::vector<OutcomeTuple> solveManyTuples(const py::list& items, const py::bytes& isPath, int jobs,
                                          int warnings) {
  std::vector<std::string_view> views;
  views.reserve(items.size());
  for (const py::handle item : items) {
    if (!PyBytes_Check(item.ptr())) throw py::type_error("solve_many takes bytes items");
    views.push_back(viewOf(item));
  }
  const std::string_view paths = isPath;
  if (paths.size() != views.size()) throw py::value_error("one flag per item");

  std::vector<Solved> results(views.size());
  std::atomic<bool> cancelled{false};
  KeepOutcomes sink(results, cancelled);
  batch::PoolOutcome outcome;
  bool woken = false;
  {
    py::gil_scoped_release release;
    // A thread blocked in a call (a FIFO without a writer) is woken by a
    // SIGINT of its own once the run ends early, where SIGINT has a handler
    // (Python's), which sees it as an interrupted call.
    struct sigaction current = {};
    sigaction(SIGINT, nullptr, &current);
    const bool canWake = (current.sa_flags & SA_SIGINFO) != 0 ||
                         (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
    const auto solve = [&](size_t i, ManySpace& space) {
      if (!space.host) space.host.emplace(&cancelled, false);
      return solveOne(views[i], paths[i] == 1, static_cast<Keep>(warnings), *space.host);
    };
    outcome = batch::runPool<ManySpace>(views.size(), jobs, solve, sink,
                                        batch::PoolControl{&cancelled, canWake ? SIGINT : 0});
    woken = canWake && outcome.end != batch::PoolEnd::Finished;
  }
  if (woken) {
    // The wake-up signals are this call's own, not the user's: they raise
    // nothing more once the run has ended.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyErr_CheckSignals() != 0) PyErr_Clear();
    PyErr_Restore(type, value, traceback);
  }
  if (sink.interrupted()) throw py::error_already_set();
  switch (outcome.end) {
    case batch::PoolEnd::StartFailed:
      throw std::runtime_error(
          "solve_many could not start thread " + std::to_string(outcome.index + 1) + " of " +
          std::to_string(outcome.threads) + " (" + outcome.error + "); the " +
          std::to_string(outcome.index) + " started were stopped and joined: try fewer jobs");
    case batch::PoolEnd::SolveFailed:
      throw std::runtime_error("a thread of solve_many failed: " + outcome.error);
    case batch::PoolEnd::Finished:
    case batch::PoolEnd::Abandoned:
    case batch::PoolEnd::Cancelled:
      break;
  }
  std::vector<OutcomeTuple> tuples;
  tuples.reserve(results.size());
  for (const Solved& s : results) tuples.push_back(toTuple(s));
  return tuples;
}

// `python3 -m pexolin`: pexolin-batch itself, on this process's standard
// output and standard error, its arguments after the program's name.
int runBatchCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"pexolin-batch"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  py::gil_scoped_release release;
  const int status = batch::runBatchCommand(static_cast<int>(words.size()), argv.data());
  static_cast<void>(std::fflush(stdout));
  static_cast<void>(std::fflush(stderr));
  return status;
}

// pexolin-batch's own lines for `paths` (each ended by a NUL), solved in
// order on the calling thread: "PATH\tLINE\n" per file, as the batch prints
// it (with `warnings`, as --warnings prints it). A Dask chunk returns them
// as they are, so a cluster's lines are the batch's by construction.
py::bytes batchLines(const py::bytes& paths, bool warnings) {
  const std::string_view list = viewOf(paths);
  if (!list.empty() && list.back() != '\0') throw py::value_error("each path ends in a NUL");
  std::string lines;
  {
    py::gil_scoped_release release;
    batch::Options options;
    options.warnings = warnings;
    thread_local batch::SolveSpace space;
    for (size_t at = 0; at < list.size();) {
      const size_t end = list.find('\0', at);
      const std::string path(list.substr(at, end - at));
      at = end + 1;
      const batch::FileRecord record = batch::solveFile(path.c_str(), options, space);
      lines += shownPath(path);
      lines += '\t';
      lines += batch::lineOf(record);
      lines += '\n';
    }
  }
  return py::bytes(lines);
}

std::string explainPathJson(const std::string& path) {
  py::gil_scoped_release release;
  return jsonReport(explainFile(path));
}

std::string explainBytesJson(const py::bytes& data) {
  std::string bytes = data;
  py::gil_scoped_release release;
  BytesFileSystem fileSystem(bytes);
  // The report's "file" is the name pexolin reads its input by.
  return jsonReport(explain(fileSystem, kInputFileName));
}

// The bytes mended for the warning kind, or None where it has no mend.
std::optional<py::bytes> mendedBytesOrNone(const py::bytes& data, const std::string& kind) {
  const auto mended = mendedBytes(std::string_view(data), kind);
  if (!mended) return std::nullopt;
  return py::bytes(*mended);
}

}  // namespace
}  // namespace pexolin

PYBIND11_MODULE(_pexolin, m) {
  m.doc() = "pexolin's engine; use the pexolin package, which wraps these.";
  m.attr("version") = PEXOLIN_VERSION;
  m.def("solve", &pexolin::solveTuple, py::arg("item"), py::arg("is_path"), py::arg("warnings"),
        "Solves the file at the path (bytes, as the OS takes it), or the contents (bytes).");
  m.def("solve_many", &pexolin::solveManyTuples, py::arg("items"), py::arg("is_path"),
        py::arg("jobs"), py::arg("warnings"),
        "Solves the items (paths where is_path[i] is 1, contents otherwise) on `jobs` threads.");
  m.def("batch_lines", &pexolin::batchLines, py::arg("paths"), py::arg("warnings"),
        "pexolin-batch's lines for the paths (bytes, each ended by a NUL), on this thread.");
  m.def("explain_path", &pexolin::explainPathJson, py::arg("path"),
        "explain's JSON report for the file at the path.");
  m.def("explain_bytes", &pexolin::explainBytesJson, py::arg("data"),
        "explain's JSON report for the bytes as the input file.");
  m.def("batch_main", &pexolin::runBatchCommand, py::arg("arguments"),
        "Runs pexolin-batch with the arguments (bytes or str, after the program's name) on "
        "this process's standard output and error; returns its exit status.");
  m.def("mended_bytes", &pexolin::mendedBytesOrNone, py::arg("data"), py::arg("kind"),
        "The bytes mended for the warning kind, or None where the kind has no mend.");
  m.def(
      "shown_path", [](const py::bytes& path) { return pexolin::shownPath(path); }, py::arg("path"),
      "The path as pexolin-batch prints it.");
}
