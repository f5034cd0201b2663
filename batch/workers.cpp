#include "batch/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace pexolin::batch {
namespace {

// A record on the pipe: one byte for `good`, the text's length in four
// bytes, then the text.
constexpr size_t kRecordHead = 5;

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A record goes down the pipe with others, not on its own: every write that
// finds the parent waiting wakes it, and on small files that wake-up cost
// more than the batch's own part of a solve. Records wait in an outbox that
// the parent shares, so that the records of a worker that dies are not lost
// with it: the parent takes from there what never reached the pipe, and
// still names the very file the worker died on.
struct Outbox {
  static constexpr uint32_t kCapacity = 1u << 16;
  std::atomic<uint64_t> sent;  // bytes of the worker's stream before data
  std::atomic<uint32_t> held;  // bytes in data, whole records only
  char data[kCapacity];
};

// Enough records to make a wake-up cheap per record.
constexpr uint32_t kSendAt = 1u << 12;
// Longer than this, and a slow stream of files would look stuck.
constexpr int64_t kHoldAtMostNs = 5'000'000;

int64_t nowNs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class Sender {
 public:
  Sender(Outbox& box, int fd, SendStepHook onStep) : box_(box), fd_(fd), onStep_(onStep) {
    box_.sent.store(0, std::memory_order_relaxed);
    box_.held.store(0, std::memory_order_release);
  }

  bool holding() const { return held_ > 0; }

  bool add(const FileRecord& record) {
    const auto length = static_cast<uint32_t>(record.text.size());
    const uint64_t size = kRecordHead + uint64_t{length};
    if (held_ + size > Outbox::kCapacity && !send()) return false;
    if (size > Outbox::kCapacity) {
      std::string bytes(1, record.good ? '\1' : '\0');
      bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
      bytes.append(record.text);
      if (!writeAll(fd_, bytes.data(), bytes.size())) return false;
      box_.sent.fetch_add(bytes.size(), std::memory_order_release);
      return true;
    }
    if (held_ == 0) oldest_ = nowNs();
    char* at = box_.data + held_;
    at[0] = record.good ? '\1' : '\0';
    std::memcpy(at + 1, &length, sizeof length);
    record.text.copy(at + kRecordHead, length);
    held_ += static_cast<uint32_t>(size);
    box_.held.store(held_, std::memory_order_release);
    if (held_ >= kSendAt || nowNs() - oldest_ >= kHoldAtMostNs) return send();
    return true;
  }

  bool send() {
    if (held_ == 0) return true;
    step(SendStep::BeforeWrite);
    if (!writeAll(fd_, box_.data, held_)) return false;
    step(SendStep::Written);
    // The outbox is emptied before its count moves: a worker that dies in
    // between leaves a count the parent has read past and nothing held, so
    // nothing is taken twice. The other order would leave the count moved
    // and the records still held, and the parent would take them again.
    box_.held.store(0, std::memory_order_release);
    step(SendStep::Emptied);
    box_.sent.fetch_add(held_, std::memory_order_release);
    held_ = 0;
    step(SendStep::Counted);
    return true;
  }

 private:
  void step(SendStep at) const {
    if (onStep_ != nullptr) onStep_(at);
  }

  Outbox& box_;
  int fd_;
  SendStepHook onStep_;
  uint32_t held_ = 0;
  int64_t oldest_ = 0;
};

// The signal that ends a worker: a break, which lets it clean up (its
// temporary file), unless breaks are ignored.
int stopSignal() {
  struct sigaction current = {};
  if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return SIGKILL;
  return SIGINT;
}

[[noreturn]] void runWorker(pid_t parent, int worker, int workers, size_t count,
                            const std::function<FileRecord(size_t)>& solve,
                            const std::function<bool(size_t)>& mayWait, Outbox& box, int fd,
                            SendStepHook onSendStep) {
  // Without this, a worker blocked in an open (a FIFO) would outlive a
  // parent that ended on a break. A break, unlike SIGKILL, lets the worker
  // clean up first.
  if (prctl(PR_SET_PDEATHSIG, stopSignal()) != 0 || getppid() != parent) _exit(1);
  // Only the parent writes standard output; a worker holding it open would
  // keep a reader of the batch's output waiting for nothing.
  if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) {
    ::dup2(quiet, STDOUT_FILENO);
    ::close(quiet);
  }
  Sender sender(box, fd, onSendStep);
  for (auto index = static_cast<size_t>(worker); index < count;
       index += static_cast<size_t>(workers)) {
    // The lines before a file that may keep its open waiting are printed
    // before the wait.
    if (sender.holding() && mayWait(index) && !sender.send()) _exit(1);
    if (!sender.add(solve(index))) _exit(1);
  }
  if (!sender.send()) _exit(1);
  // _exit: the parent's buffers and exit handlers are the parent's alone.
  _exit(0);
}

// The parent's end of one worker's pipe, read ahead as far as the pipe has
// bytes.
class RecordReader {
 public:
  RecordReader(int fd, const Outbox& box) : fd_(fd), box_(&box) {}

  enum class Result { Record, Ended, Abandoned };

  // Reads the next record into `record`. Before waiting, tells `sink`.
  Result next(RecordSink& sink, FileRecord* record) {
    while (bytes_.size() - start_ < kRecordHead ||
           bytes_.size() - start_ < kRecordHead + length()) {
      const Result filled = fill(sink);
      if (filled != Result::Record) return filled;
    }
    record->good = bytes_[start_] != '\0';
    const uint32_t size = length();
    record->text.assign(bytes_, start_ + kRecordHead, size);
    start_ += kRecordHead + size;
    return Result::Record;
  }

 private:
  uint32_t length() const {
    uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + start_ + 1, sizeof value);
    return value;
  }

  Result fill(RecordSink& sink) {
    bytes_.erase(0, start_);
    start_ = 0;
    char block[1 << 14];
    for (;;) {
      const ssize_t n = ::read(fd_, block, sizeof block);
      if (n > 0) {
        bytes_.append(block, static_cast<size_t>(n));
        received_ += static_cast<uint64_t>(n);
        return Result::Record;
      }
      if (n == 0) return takeLeftovers() ? Result::Record : Result::Ended;
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return Result::Ended;
      if (!sink.idle()) return Result::Abandoned;
      pollfd wait = {fd_, POLLIN, 0};
      ::poll(&wait, 1, -1);
    }
  }

  // The worker has ended: whatever it held but never sent is in the outbox.
  bool takeLeftovers() {
    if (leftoversTaken_) return false;
    leftoversTaken_ = true;
    const uint64_t sent = box_->sent.load(std::memory_order_acquire);
    const uint32_t held = box_->held.load(std::memory_order_acquire);
    if (received_ < sent || received_ >= sent + held) return false;
    bytes_.append(box_->data + (received_ - sent), sent + held - received_);
    received_ = sent + held;
    return true;
  }

  int fd_;
  const Outbox* box_;
  std::string bytes_;
  size_t start_ = 0;
  uint64_t received_ = 0;  // bytes of the worker's stream read so far
  bool leftoversTaken_ = false;
};

std::string describeEnd(int status) {
  if (WIFSIGNALED(status)) {
    return std::string("was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

WorkersOutcome runWorkers(size_t count, int jobs,
                          const std::function<FileRecord(size_t index)>& solve,
                          const std::function<bool(size_t index)>& mayWait, RecordSink& sink,
                          SendStepHook onSendStep) {
  WorkersOutcome outcome;
  // The parent holds one descriptor per worker; half the limit leaves the
  // rest for whatever else it and the workers have open.
  rlimit descriptors = {};
  size_t most = std::min(count, static_cast<size_t>(jobs));
  if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
    most = std::min<size_t>(most, std::max<size_t>(1, descriptors.rlim_cur / 2));
  }
  const int workers = static_cast<int>(most);
  // An inherited SIGCHLD ignore would reap the workers unseen.
  static_cast<void>(signal(SIGCHLD, SIG_DFL));
  const pid_t parent = getpid();
  // Pages of it are only made as workers touch them.
  const size_t boxesSize = sizeof(Outbox) * static_cast<size_t>(std::max(workers, 1));
  void* const boxesMap =
      ::mmap(nullptr, boxesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (boxesMap == MAP_FAILED) {
    outcome.end = WorkersEnd::StartFailed;
    outcome.error = std::string("cannot map the workers' outboxes: ") + std::strerror(errno);
    return outcome;
  }
  auto* const boxes = static_cast<Outbox*>(boxesMap);
  for (int k = 0; k < workers; ++k) new (&boxes[k]) Outbox;
  std::vector<pid_t> pids;
  std::vector<int> fds;
  for (int k = 0; k < workers; ++k) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      outcome.end = WorkersEnd::StartFailed;
      outcome.error = std::string("cannot make a pipe: ") + std::strerror(errno);
      break;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      outcome.end = WorkersEnd::StartFailed;
      outcome.error = std::string("cannot start a worker: ") + std::strerror(errno);
      ::close(ends[0]);
      ::close(ends[1]);
      break;
    }
    if (pid == 0) {
      for (const int fd : fds) ::close(fd);
      ::close(ends[0]);
      runWorker(parent, k, workers, count, solve, mayWait, boxes[k], ends[1], onSendStep);
    }
    ::close(ends[1]);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    pids.push_back(pid);
    fds.push_back(ends[0]);
  }

  std::vector<RecordReader> readers;
  readers.reserve(fds.size());
  for (size_t k = 0; k < fds.size(); ++k) readers.emplace_back(fds[k], boxes[k]);
  size_t lostWorker = 0;
  if (outcome.end == WorkersEnd::Finished) {
    FileRecord record;
    for (size_t index = 0; index < count; ++index) {
      RecordReader& reader = readers[index % readers.size()];
      const RecordReader::Result result = reader.next(sink, &record);
      if (result == RecordReader::Result::Ended) {
        outcome.end = WorkersEnd::WorkerLost;
        outcome.index = index;
        lostWorker = index % readers.size();
        break;
      }
      if (result == RecordReader::Result::Abandoned || !sink.take(index, record)) {
        outcome.end = WorkersEnd::Abandoned;
        break;
      }
    }
  }
  if (outcome.end != WorkersEnd::Finished) {
    const int stop = stopSignal();
    for (const pid_t pid : pids) kill(pid, stop);
  }
  for (const int fd : fds) ::close(fd);
  for (size_t k = 0; k < pids.size(); ++k) {
    int status = 0;
    while (waitpid(pids[k], &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome.end == WorkersEnd::WorkerLost && k == lostWorker) {
      outcome.error = "a worker " + describeEnd(status);
    }
  }
  ::munmap(boxesMap, boxesSize);
  return outcome;
}

}  // namespace pexolin::batch
