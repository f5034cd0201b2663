// pexolin._pexolin: the engine for Python. Each call runs the very same
// phases as pexolin on a RunState of the calling thread's, with the GIL
// released, so Python threads (and solve_many's own) solve side by side.
// The outcome goes back as a plain tuple; pexolin/__init__.py makes it an
// Outcome.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "explain/explanation.h"
#include "explain/json_report.h"
#include "frame/engine.h"
#include "host/bytes_file_system.h"
#include "host/file_names.h"
#include "host/path_file_system.h"

namespace py = pybind11;

namespace pexolin {
namespace {

// status, stop number (0: none), stop message without CR LF, result bytes.
using OutcomeTuple = std::tuple<int, int, std::string, py::bytes>;

// What a run gives, held without the GIL until it becomes a tuple.
struct Solved {
  int status = 0;
  std::string message;
  std::string result;
};

Solved solved(const RunOutcome& outcome) {
  Solved s;
  s.status = outcome.exitStatus();
  if (outcome.stopped) {
    char line[kStopMessageLength];
    s.message.assign(line, formatStopLine(outcome.stop, line));
  } else {
    s.result.assign(outcome.result, outcome.resultLength);
  }
  return s;
}

OutcomeTuple toTuple(const Solved& s) {
  return {s.status, s.message.empty() ? 0 : s.status, s.message, py::bytes(s.result)};
}

// One state per thread that solves, made at its first file: 500 KB is too
// much for a stack and too much to allocate per file.
RunState& threadState() {
  thread_local const std::unique_ptr<RunState> state = std::make_unique<RunState>();
  return *state;
}

Solved solvePath(const std::string& path) {
  PathFileSystem fileSystem(path.c_str());
  return solved(runEngine(threadState(), fileSystem));
}

OutcomeTuple solvePathTuple(const std::string& path) {
  Solved s;
  {
    py::gil_scoped_release release;
    s = solvePath(path);
  }
  return toTuple(s);
}

OutcomeTuple solveBytesTuple(const py::bytes& data) {
  // A view of the bytes object, which the caller's reference keeps alive
  // and unchanged (bytes are immutable) while the GIL is released.
  const std::string_view bytes(PyBytes_AS_STRING(data.ptr()),
                               static_cast<size_t>(PyBytes_GET_SIZE(data.ptr())));
  Solved s;
  {
    py::gil_scoped_release release;
    BytesFileSystem fileSystem(bytes);
    s = solved(runEngine(threadState(), fileSystem));
  }
  return toTuple(s);
}

// Solves `paths` on `jobs` threads of its own, each taking the next file
// until none is left; the outcomes are in the order of `paths`.
std::vector<OutcomeTuple> solveManyTuples(const std::vector<std::string>& paths, int jobs) {
  std::vector<Solved> results(paths.size());
  {
    py::gil_scoped_release release;
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();) {
        results[i] = solvePath(paths[i]);
      }
    };
    const size_t threads = std::min<size_t>(static_cast<size_t>(jobs), paths.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();  // this thread is one of them
    for (std::thread& thread : pool) thread.join();
  }
  std::vector<OutcomeTuple> tuples;
  tuples.reserve(results.size());
  for (const Solved& s : results) tuples.push_back(toTuple(s));
  return tuples;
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
  m.def("solve_path", &pexolin::solvePathTuple, py::arg("path"),
        "Solves the file at the path (bytes, as the OS takes it).");
  m.def("solve_bytes", &pexolin::solveBytesTuple, py::arg("data"),
        "Solves the bytes as the contents of the input file.");
  m.def("solve_many", &pexolin::solveManyTuples, py::arg("paths"), py::arg("jobs"),
        "Solves the files at the paths on `jobs` threads, in order.");
  m.def("explain_path", &pexolin::explainPathJson, py::arg("path"),
        "explain's JSON report for the file at the path.");
  m.def("explain_bytes", &pexolin::explainBytesJson, py::arg("data"),
        "explain's JSON report for the bytes as the input file.");
}
