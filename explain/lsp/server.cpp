#include "explain/lsp/server.h"

#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "explain/explanation.h"
#include "explain/lsp/findings.h"
#include "explain/lsp/text_index.h"
#include "explain/warnings.h"
#include "host/bytes_file_system.h"

namespace pexolin::lsp {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// JSON-RPC's and LSP's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// A change waits this long for the next one before it is explained: typing
// runs several changes into one run.
constexpr auto kDebounce = std::chrono::milliseconds(10);
// A body beyond this is taken for a broken header, not read.
constexpr uint64_t kMaxBody = uint64_t{1} << 30;

constexpr int kFullSync = 1;

// Writes whole messages to the protocol's output, one at a time.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}

  void send(const json& message) {
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (size_t done = 0; done < frame.size();) {
      const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the client went away; the end of its input ends us
      done += static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
  std::mutex mutex_;
};

enum class Frame { Message, Bad, End };

// Reads one framed message's body from `in`.
Frame readFrame(std::FILE* in, std::string& body) {
  std::optional<uint64_t> length;
  bool anyHeader = false;
  for (;;) {
    std::string line;
    int c = 0;
    while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF) return Frame::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!anyHeader) continue;  // blank lines between messages
      break;
    }
    anyHeader = true;
    const size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (colon != std::string::npos && name == "content-length") {
      const std::string value = line.substr(colon + 1);
      char* end = nullptr;
      const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (end != value.c_str() && value.find('-') == std::string::npos && n <= kMaxBody) length = n;
    }
  }
  if (!length) return Frame::Bad;
  body.resize(*length);
  if (std::fread(body.data(), 1, body.size(), in) != body.size()) return Frame::End;
  return Frame::Message;
}

json errorReply(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json reply(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json notification(const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// The path of a file: URI, or nothing for another scheme.
std::optional<std::string> pathOf(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  std::string path;
  for (size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<uint8_t>(uri[i + 1])) &&
        std::isxdigit(static_cast<uint8_t>(uri[i + 2]))) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Lines that end in CR LF, and none in LF alone.
bool endsInCrLf(std::string_view bytes) {
  bool crLf = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == 0 || bytes[i - 1] != '\r') return false;
    crLf = true;
  }
  return crLf;
}

// Serves the input file's bytes until the run it serves is cancelled; then
// every read fails, and the engine stops soon.
class CancellableFileSystem final : public FileSystem {
 public:
  CancellableFileSystem(std::string_view bytes, const std::atomic<bool>& cancelled)
      : inner_(bytes), cancelled_(cancelled) {}
  int32_t openForReading(const char* name) override { return inner_.openForReading(name); }
  int32_t create(const char* name) override { return inner_.create(name); }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    if (cancelled_.load(std::memory_order_relaxed)) return -ECANCELED;
    return inner_.read(handle, data, size);
  }
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    return inner_.write(handle, data, size);
  }
  int32_t close(int32_t handle) override { return inner_.close(handle); }

 private:
  BytesFileSystem inner_;
  const std::atomic<bool>& cancelled_;
};

// Explains documents for their diagnostics on a thread of its own.
class DiagnosticsWorker {
 public:
  DiagnosticsWorker(Writer& writer, Encoding encoding)
      : writer_(writer), encoding_(encoding), thread_([this] { run(); }) {}

  ~DiagnosticsWorker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      cancelled_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  DiagnosticsWorker(const DiagnosticsWorker&) = delete;
  DiagnosticsWorker& operator=(const DiagnosticsWorker&) = delete;

  // Explains `bytes` as `uri` once no newer change came for a while; a run
  // for `uri` under way is cancelled.
  void schedule(const std::string& uri, std::optional<int64_t> version, std::string bytes) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      pending_[uri] = {std::move(bytes), version, Clock::now() + kDebounce};
      if (running_ == uri) cancelled_ = true;
    }
    wake_.notify_all();
  }

  // Drops what is pending for `uri` and clears its diagnostics.
  void forget(const std::string& uri) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(uri);
    if (running_ == uri) cancelled_ = true;
    publish(uri, std::nullopt, json::array());
  }

 private:
  struct Job {
    std::string bytes;
    std::optional<int64_t> version;
    Clock::time_point due;
  };

  void publish(const std::string& uri, std::optional<int64_t> version, json diagnostics) {
    json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
    if (version) params["version"] = *version;
    writer_.send(notification("textDocument/publishDiagnostics", std::move(params)));
  }

  void run() {
    Explainer explainer;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      if (pending_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto next = pending_.begin();
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->second.due < next->second.due) next = it;
      }
      if (Clock::now() < next->second.due) {
        wake_.wait_until(lock, next->second.due);
        continue;
      }
      const std::string uri = next->first;
      const Job job = std::move(next->second);
      pending_.erase(next);
      running_ = uri;
      cancelled_ = false;
      lock.unlock();
      CancellableFileSystem fileSystem(job.bytes, cancelled_);
      const Explanation x =
          explainer.explain(fileSystem, pathOf(uri).value_or(uri), Detail::Report);
      std::optional<json> found;
      if (!cancelled_) {
        const TextIndex index(job.bytes, encoding_);
        found = diagnostics(x, findWarnings(x), index, uri);
      }
      lock.lock();
      // Under the lock: a newer change or a close after this run is
      // published after it, never before.
      if (found && !cancelled_) publish(uri, job.version, std::move(*found));
      running_.clear();
    }
  }

  Writer& writer_;
  Encoding encoding_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Job> pending_;
  std::string running_;  // the document under way, if any
  std::atomic<bool> cancelled_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

struct Document {
  std::string text;
  std::optional<int64_t> version;
  // The file on disk ends its lines in CR LF: a text with LF alone is the
  // editor's view of it (as Emacs keeps a CR LF file), not what is saved.
  bool diskCrLf = false;

  // The bytes pexolin would read once the text is saved.
  std::string bytes() const {
    if (!diskCrLf || text.find('\r') != std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
};

class Server {
 public:
  Server(int out, std::string version) : writer_(out), version_(std::move(version)) {}

  // Serves until exit or the end of the input; returns the exit status.
  int serve(std::FILE* in) {
    std::string body;
    for (;;) {
      const Frame frame = readFrame(in, body);
      if (frame == Frame::End) break;
      if (frame == Frame::Bad) {
        writer_.send(errorReply(nullptr, kParseError, "a message without a Content-Length"));
        continue;
      }
      const json message = json::parse(body, nullptr, false);
      if (message.is_discarded()) {
        writer_.send(errorReply(nullptr, kParseError, "the message is no JSON"));
        continue;
      }
      if (handle(message)) return shutDown_ ? 0 : 1;
    }
    worker_.reset();
    return 0;
  }

 private:
  // Handles one message; true once it was exit.
  bool handle(const json& message) {
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
      // A response from the client (we ask nothing) is dropped; anything
      // else is no request.
      if (message.is_object() && message.contains("id") &&
          (message.contains("result") || message.contains("error"))) {
        return false;
      }
      json id = message.is_object() && message.contains("id") ? message["id"] : json(nullptr);
      writer_.send(errorReply(id, kInvalidRequest, "no method"));
      return false;
    }
    const std::string method = message["method"];
    const bool request = message.contains("id");
    const json id = request ? message["id"] : json(nullptr);
    const json params = message.value("params", json::object());
    if (method == "exit") {
      worker_.reset();
      return true;
    }
    if (!initialized_ && method != "initialize") {
      if (request) writer_.send(errorReply(id, kServerNotInitialized, "initialize comes first"));
      return false;
    }
    if (shutDown_) {
      if (request) writer_.send(errorReply(id, kInvalidRequest, "the server is shut down"));
      return false;
    }
    try {
      if (request) {
        respond(method, id, params);
      } else {
        notice(method, params);
      }
    } catch (const json::exception& e) {
      if (request) writer_.send(errorReply(id, kInvalidParams, e.what()));
      static_cast<void>(
          std::fprintf(stderr, "pexolin-explain --lsp: %s: %s\n", method.c_str(), e.what()));
    } catch (const std::exception& e) {
      // Whatever went wrong with one message, the next one is served.
      if (request) writer_.send(errorReply(id, kInternalError, e.what()));
      static_cast<void>(
          std::fprintf(stderr, "pexolin-explain --lsp: %s: %s\n", method.c_str(), e.what()));
    }
    return false;
  }

  void respond(const std::string& method, const json& id, const json& params) {
    if (method == "initialize") {
      if (initialized_) {
        writer_.send(errorReply(id, kInvalidRequest, "initialize was sent before"));
        return;
      }
      writer_.send(reply(id, initialize(params)));
    } else if (method == "shutdown") {
      shutDown_ = true;
      worker_.reset();
      writer_.send(reply(id, nullptr));
    } else if (method == "textDocument/hover") {
      writer_.send(reply(id, hoverAt(params)));
    } else if (method == "textDocument/codeAction") {
      writer_.send(reply(id, actionsFor(params)));
    } else {
      writer_.send(errorReply(id, kMethodNotFound, "no method " + method));
    }
  }

  void notice(const std::string& method, const json& params) {
    if (method == "textDocument/didOpen") {
      const json& item = params.at("textDocument");
      const std::string uri = item.at("uri");
      Document& doc = documents_[uri];
      doc.text = item.at("text");
      doc.version = item.at("version").get<int64_t>();
      const std::optional<std::string> path = pathOf(uri);
      const std::optional<std::string> disk = path ? readFile(*path) : std::nullopt;
      doc.diskCrLf = disk && endsInCrLf(*disk);
      worker_->schedule(uri, doc.version, doc.bytes());
    } else if (method == "textDocument/didChange") {
      const std::string uri = params.at("textDocument").at("uri");
      const auto found = documents_.find(uri);
      if (found == documents_.end()) return;
      Document& doc = found->second;
      // Whole texts, as asked for; a client that sends ranges anyway is
      // followed too, rather than left out of step.
      for (const json& change : params.at("contentChanges")) {
        const std::string text = change.at("text");
        if (!change.contains("range")) {
          doc.text = text;
          continue;
        }
        const TextIndex index(doc.text, encoding_);
        const size_t from = index.offsetOf(positionOf(change["range"].at("start")));
        const size_t to = std::max(from, index.offsetOf(positionOf(change["range"].at("end"))));
        doc.text.replace(from, to - from, text);
      }
      doc.version = params.at("textDocument").value("version", int64_t{0});
      worker_->schedule(uri, doc.version, doc.bytes());
    } else if (method == "textDocument/didSave") {
      // What pexolin reads is the file as saved, line ends and all.
      const std::string uri = params.at("textDocument").at("uri");
      const auto found = documents_.find(uri);
      if (found == documents_.end()) return;
      Document& doc = found->second;
      const std::optional<std::string> path = pathOf(uri);
      const std::optional<std::string> disk = path ? readFile(*path) : std::nullopt;
      if (!disk) return;
      doc.diskCrLf = endsInCrLf(*disk);
      worker_->schedule(uri, doc.version, *disk);
    } else if (method == "textDocument/didClose") {
      const std::string uri = params.at("textDocument").at("uri");
      documents_.erase(uri);
      worker_->forget(uri);
    }
    // Other notifications (initialized, $/cancelRequest...) need nothing.
  }

  json initialize(const json& params) {
    encoding_ = Encoding::Utf16;
    const json offered = params.value("capabilities", json::object())
                             .value("general", json::object())
                             .value("positionEncodings", json::array());
    for (const json& e : offered) {
      if (e == "utf-8") encoding_ = Encoding::Utf8;
    }
    worker_.emplace(writer_, encoding_);
    initialized_ = true;
    return {{"capabilities",
             {{"positionEncoding", encoding_ == Encoding::Utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync",
               {{"openClose", true}, {"change", kFullSync}, {"save", {{"includeText", false}}}}},
              {"hoverProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
            {"serverInfo", {{"name", "pexolin-explain"}, {"version", version_}}}};
  }

  const Document* documentOf(const json& params) {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    return found == documents_.end() ? nullptr : &found->second;
  }

  // The document's name in messages: its path, as a shell command takes it.
  static std::string nameOf(const json& params) {
    const std::string uri = params.at("textDocument").at("uri");
    return pathOf(uri).value_or(uri);
  }

  static Position positionOf(const json& p) {
    return {p.at("line").get<uint32_t>(), p.at("character").get<uint32_t>()};
  }

  json hoverAt(const json& params) {
    const Document* doc = documentOf(params);
    if (doc == nullptr) return nullptr;
    const std::string bytes = doc->bytes();
    BytesFileSystem fileSystem(bytes);
    const Explanation x = explainer_.explain(fileSystem, nameOf(params));
    const TextIndex index(bytes, encoding_);
    std::optional<json> found = hover(x, index, positionOf(params.at("position")));
    return found ? *found : json(nullptr);
  }

  json actionsFor(const json& params) {
    const Document* doc = documentOf(params);
    if (doc == nullptr) return json::array();
    const std::string bytes = doc->bytes();
    BytesFileSystem fileSystem(bytes);
    const Explanation x = explainer_.explain(fileSystem, nameOf(params));
    const TextIndex index(bytes, encoding_);
    const json& range = params.at("range");
    return codeActions(findWarnings(x), index, params.at("textDocument").at("uri"),
                       positionOf(range.at("start")).line, positionOf(range.at("end")).line);
  }

  Writer writer_;
  std::string version_;
  Encoding encoding_ = Encoding::Utf16;
  std::map<std::string, Document> documents_;
  Explainer explainer_;  // for hovers and code actions, on the reader's thread
  bool initialized_ = false;
  bool shutDown_ = false;
  std::optional<DiagnosticsWorker> worker_;  // from initialize until shutdown
};

}  // namespace

int runServer(const std::string& version) {
  // The protocol gets a descriptor of its own; standard output goes to
  // standard error, so that no stray write can break a message.
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("pexolin-explain --lsp");
    return 1;
  }
#ifdef _WIN32
  // Frames count bytes: no CR LF translation either way.
  static_cast<void>(_setmode(_fileno(stdin), _O_BINARY));
  static_cast<void>(_setmode(protocol, _O_BINARY));
#endif
  Server server(protocol, version);
  const int status = server.serve(stdin);
  ::close(protocol);
  return status;
}

}  // namespace pexolin::lsp
