// The page's way into pexolin: the bytes the page was given are served to
// the engine as its input file, the result file stays in memory, and explain's
// three reports come back as strings, with pexolin's exit status.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "explain/explain.h"
#include "host/bytes_file_system.h"
#include "host/file_names.h"

namespace {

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
  pexolin::BytesFileSystem fileSystem(bytes);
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

// `bytes` mended for the warning kind named `kind` ("lf-line-ends",
// "utf-16"), as a Uint8Array, or null where that kind has no mend or the
// byte order of UTF-16 text cannot be told.
emscripten::val mendBytes(const std::string& bytes, const std::string& kind) {
  const auto mended = pexolin::mendedBytes(bytes, kind);
  return mended ? byteArray(*mended) : emscripten::val::null();
}

// pexolin alone on `bytes`, without explain: { status, result }, the exit
// status and the bytes the result file got (CR LF included; empty on a stop),
// or on a stop the message pexolin prints, CR LF included.
emscripten::val solveBytes(const std::string& bytes) {
  pexolin::BytesFileSystem fileSystem(bytes);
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
  emscripten::function("mendBytes", &mendBytes);
  emscripten::function("solveBytes", &solveBytes);
}
