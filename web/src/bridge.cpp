// The page's way into pexolin: the bytes the page was given are served to
// the engine as its input file, the result file stays in memory, and explain's
// three reports come back as strings, with pexolin's exit status.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "explain/dot_report.h"
#include "explain/explanation.h"
#include "explain/json_report.h"
#include "explain/text_report.h"
#include "host/path_file_system.h"

namespace {

// Serves `bytes` under one name, as often as it is opened; anything else
// does not exist and nothing may be created.
class BytesFileSystem final : public pexolin::FileSystem {
 public:
  BytesFileSystem(const std::string& name, const std::string& bytes) : name_(name), bytes_(bytes) {}

  int32_t openForReading(const char* name) override {
    if (name_ != name) return -ENOENT;
    positions_.push_back(0);
    return static_cast<int32_t>(positions_.size() - 1);
  }
  int32_t create(const char*) override { return -EACCES; }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    if (!valid(handle)) return -EBADF;
    size_t& at = positions_[static_cast<size_t>(handle)];
    const size_t count = std::min<size_t>(size, bytes_.size() - at);
    std::memcpy(data, bytes_.data() + at, count);
    at += count;
    return static_cast<int32_t>(count);
  }
  int32_t write(int32_t, const uint8_t*, uint32_t) override { return -EBADF; }
  int32_t close(int32_t handle) override {
    if (!valid(handle)) return -EBADF;
    positions_[static_cast<size_t>(handle)] = kClosed;
    return 0;
  }

 private:
  static constexpr size_t kClosed = SIZE_MAX;
  bool valid(int32_t handle) const {
    return handle >= 0 && static_cast<size_t>(handle) < positions_.size() &&
           positions_[static_cast<size_t>(handle)] != kClosed;
  }

  std::string name_;
  const std::string& bytes_;
  std::vector<size_t> positions_;
};

// A copy of `bytes` as a JavaScript Uint8Array: reports may hold any byte.
emscripten::val byteArray(const std::string& bytes) {
  return emscripten::val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const uint8_t*>(bytes.data())));
}

// `bytes` are the file's bytes (the page passes a Uint8Array); `path` is the
// name the reports give the file. Returns { status, answer, stopLine, text,
// json, dot }: pexolin's exit status (0, or the stop number), the result line
// without CR LF (empty on a stop), the stop message as pexolin prints it
// without CR LF (empty after a normal run), and explain's three reports as
// Uint8Arrays of the very bytes pexolin-explain prints (the JSON without its
// final line end).
emscripten::val explainBytes(const std::string& bytes, const std::string& path) {
  BytesFileSystem host(path, bytes);
  pexolin::PathFileSystem fileSystem(path.c_str(), host);
  const pexolin::Explanation x = pexolin::explain(fileSystem, path);
  emscripten::val r = emscripten::val::object();
  r.set("status", x.outcome.exitStatus());
  r.set("answer", x.answer());
  r.set("stopLine", x.stop ? x.stop->message : std::string());
  r.set("text", byteArray(pexolin::textReport(x)));
  r.set("json", byteArray(pexolin::jsonReport(x)));
  r.set("dot", byteArray(pexolin::dotReport(x)));
  return r;
}

// pexolin alone on `bytes`, without explain: { status, result }, the exit
// status and the bytes the result file got (CR LF included; empty on a stop),
// or on a stop the message pexolin prints, CR LF included.
emscripten::val solveBytes(const std::string& bytes) {
  BytesFileSystem host(pexolin::kInputFileName, bytes);
  pexolin::PathFileSystem fileSystem(pexolin::kInputFileName, host);
  const pexolin::RunOutcome outcome = pexolin::runEngine(fileSystem);
  emscripten::val r = emscripten::val::object();
  r.set("status", outcome.exitStatus());
  if (outcome.stopped) {
    char message[pexolin::kStopMessageLength];
    const uint32_t length = pexolin::formatStopLine(outcome.stop, message);
    r.set("output", std::string(message, length) + "\r\n");
    r.set("result", std::string());
  } else {
    r.set("output", std::string());
    r.set("result", std::string(outcome.result, outcome.resultLength));
  }
  return r;
}

}  // namespace

EMSCRIPTEN_BINDINGS(pexolin_web) {
  emscripten::function("explainBytes", &explainBytes);
  emscripten::function("solveBytes", &solveBytes);
}
