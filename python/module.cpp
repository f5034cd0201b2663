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
// threads of its own; its caller's thread checks the signals between short
// waits, then wakes those of its threads that are blocked in a call.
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
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "batch/options.h"
#include "batch/shown_path.h"
#include "batch/solve_file.h"
#include "explain/byte_text.h"
#include "explain/explanation.h"
#include "explain/json_report.h"
#include "explain/warnings.h"
#include "frame/engine.h"
#include "host/bytes_file_system.h"
#include "host/file_names.h"
#include "host/path_file_system.h"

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
// status, stop number (0: none), stop site, stop message without CR LF,
// result bytes, warnings (None unless asked for).
using OutcomeTuple = std::tuple<int, int, uint32_t, std::string, py::bytes,
                                std::optional<std::vector<WarningTuple>>>;

// What a run gives, held without the GIL until it becomes a tuple.
struct Solved {
  RunOutcome outcome;
  std::optional<std::vector<WarningTuple>> warnings;
};

OutcomeTuple toTuple(const Solved& s) {
  const RunOutcome& o = s.outcome;
  std::string message;
  if (o.stopped) {
    char line[kStopMessageLength];
    message.assign(line, formatStopLine(o.stop, line));
  }
  return {o.exitStatus(),
          o.stopped ? o.stop.number : 0,
          o.stopped ? static_cast<uint32_t>(o.stop.site) : 0,
          message,
          py::bytes(o.stopped ? std::string() : std::string(o.result, o.resultLength)),
          s.warnings};
}

// One state per thread that solves, made at its first file: 500 KB is too
// much for a stack and too much to allocate per file.
RunState& threadState() {
  thread_local const std::unique_ptr<RunState> state = std::make_unique<RunState>();
  return *state;
}

// The lean run of pexolin-batch --warnings, on an explainer of the thread's.
Solved solveWarned(FileSystem& fileSystem, const std::string& path) {
  thread_local const std::unique_ptr<Explainer> explainer = std::make_unique<Explainer>();
  const Explanation x = explainer->explain(fileSystem, path, Detail::Warnings);
  Solved s{x.outcome, std::vector<WarningTuple>()};
  for (const Warning& w : findWarnings(x)) {
    std::optional<uint32_t> line, column;
    if (w.place) line = w.place->line, column = w.place->column;
    s.warnings->emplace_back(kindName(w.kind), line, column, utf8FromBytes(w.message), w.cause);
  }
  return s;
}

// One input: contents, or the path of a file read through `host`.
Solved solveOne(std::string_view item, bool isPath, bool warnings, FileSystem& host) {
  if (isPath) {
    const std::string path(item);
    PathFileSystem fileSystem(path.c_str(), host);
    if (warnings) return solveWarned(fileSystem, path);
    return {runEngine(threadState(), fileSystem), std::nullopt};
  }
  BytesFileSystem fileSystem(item);
  if (warnings) return solveWarned(fileSystem, kInputFileName);
  return {runEngine(threadState(), fileSystem), std::nullopt};
}

// A view of a bytes object, which the caller's reference keeps alive and
// unchanged (bytes are immutable) while the GIL is released.
std::string_view viewOf(const py::handle& bytes) {
  return {PyBytes_AS_STRING(bytes.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

// Solves a path (as the OS takes it) or contents, both bytes.
OutcomeTuple solveTuple(const py::bytes& item, bool isPath, bool warnings) {
  const std::string_view view = viewOf(item);
  Solved s;
  bool interrupted;
  {
    py::gil_scoped_release release;
    InterruptibleHost host(nullptr, true);
    s = solveOne(view, isPath, warnings, host);
    interrupted = host.interrupted();
  }
  if (interrupted) throw py::error_already_set();
  return toTuple(s);
}

// Solves `items` (each a path where `isPath[i]` is 1, otherwise contents,
// all bytes) on `jobs` threads of its own, each taking the next item until
// none is left or the run is cancelled; the outcomes are in the order of
// `items`. A thread that cannot be started, or one that fails, cancels the
// run: the others are joined, then the error is raised.
std::vector<OutcomeTuple> solveManyTuples(const py::list& items, const py::bytes& isPath, int jobs,
                                          bool warnings) {
  std::vector<std::string_view> views;
  views.reserve(items.size());
  for (const py::handle item : items) {
    if (!PyBytes_Check(item.ptr())) throw py::type_error("solve_many takes bytes items");
    views.push_back(viewOf(item));
  }
  const std::string_view paths = isPath;
  if (paths.size() != views.size()) throw py::value_error("one flag per item");

  std::vector<Solved> results(views.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable finished;
  size_t running = 0;
  std::string failure;  // the first error, under `mutex`
  bool interrupted = false;
  bool woken = false;
  {
    py::gil_scoped_release release;
    auto fail = [&](std::string what) {
      const std::lock_guard lock(mutex);
      if (failure.empty()) failure = std::move(what);
      cancelled = true;
    };
    auto work = [&] {
      try {
        InterruptibleHost host(&cancelled, false);
        for (size_t i; !cancelled.load(std::memory_order_relaxed) &&
                       (i = next.fetch_add(1, std::memory_order_relaxed)) < views.size();) {
          results[i] = solveOne(views[i], paths[i] == 1, warnings, host);
        }
      } catch (const std::exception& e) {
        fail(std::string("a thread of solve_many failed: ") + e.what());
      }
      const std::lock_guard lock(mutex);
      --running;
      finished.notify_all();
    };
    const size_t threads = std::min<size_t>(static_cast<size_t>(jobs), views.size());
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t t = 0; t < threads && !cancelled; ++t) {
      {
        const std::lock_guard lock(mutex);
        ++running;
      }
      try {
        pool.emplace_back(work);
      } catch (const std::system_error& e) {
        {
          const std::lock_guard lock(mutex);
          --running;
        }
        fail("solve_many could not start thread " + std::to_string(t + 1) + " of " +
             std::to_string(threads) + " (" + e.what() + "); the " + std::to_string(t) +
             " started were stopped and joined: try fewer jobs");
      }
    }
    // A thread blocked in a call (a FIFO without a writer) is woken by a
    // SIGINT of its own once the run is cancelled, where SIGINT has a
    // handler (Python's), which sees it as an interrupted call.
    struct sigaction current = {};
    sigaction(SIGINT, nullptr, &current);
    const bool canWake = (current.sa_flags & SA_SIGINFO) != 0 ||
                         (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
    for (;;) {
      {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; })) {
          break;
        }
      }
      if (!interrupted) {
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
          interrupted = true;
          cancelled = true;
        }
      }
      if (cancelled && canWake) {
        woken = true;
        for (std::thread& thread : pool) pthread_kill(thread.native_handle(), SIGINT);
      }
    }
    for (std::thread& thread : pool) thread.join();
  }
  if (woken) {
    // The wake-up signals are this call's own, not the user's: they raise
    // nothing more once the run has ended.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyErr_CheckSignals() != 0) PyErr_Clear();
    PyErr_Restore(type, value, traceback);
  }
  if (interrupted) throw py::error_already_set();
  if (!failure.empty()) throw std::runtime_error(failure);
  std::vector<OutcomeTuple> tuples;
  tuples.reserve(results.size());
  for (const Solved& s : results) tuples.push_back(toTuple(s));
  return tuples;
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
      lines += batch::shownPath(path);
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
  m.def(
      "shown_path", [](const py::bytes& path) { return pexolin::batch::shownPath(path); },
      py::arg("path"), "The path as pexolin-batch prints it.");
}
