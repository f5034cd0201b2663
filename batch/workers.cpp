#include "batch/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

[[noreturn]] void runWorker(pid_t parent, int worker, int workers, size_t count,
                            const std::function<FileRecord(size_t)>& solve, int fd) {
  // Without this, a worker blocked in an open (a FIFO) would outlive a
  // parent that ended on a break.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
  // Only the parent writes standard output; a worker holding it open would
  // keep a reader of the batch's output waiting for nothing.
  if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) {
    ::dup2(quiet, STDOUT_FILENO);
    ::close(quiet);
  }
  std::string bytes;
  for (size_t index = static_cast<size_t>(worker); index < count;
       index += static_cast<size_t>(workers)) {
    const FileRecord record = solve(index);
    const uint32_t length = static_cast<uint32_t>(record.text.size());
    bytes.assign(1, record.good ? '\1' : '\0');
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(record.text);
    if (!writeAll(fd, bytes.data(), bytes.size())) _exit(1);
  }
  // _exit: the parent's buffers and exit handlers are the parent's alone.
  _exit(0);
}

// The parent's end of one worker's pipe, read ahead as far as the pipe has
// bytes.
class RecordReader {
 public:
  explicit RecordReader(int fd) : fd_(fd) {}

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
        return Result::Record;
      }
      if (n == 0) return Result::Ended;
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return Result::Ended;
      if (!sink.idle()) return Result::Abandoned;
      pollfd wait = {fd_, POLLIN, 0};
      ::poll(&wait, 1, -1);
    }
  }

  int fd_;
  std::string bytes_;
  size_t start_ = 0;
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
                          const std::function<FileRecord(size_t index)>& solve, RecordSink& sink) {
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
  signal(SIGCHLD, SIG_DFL);
  const pid_t parent = getpid();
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
      runWorker(parent, k, workers, count, solve, ends[1]);
    }
    ::close(ends[1]);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    pids.push_back(pid);
    fds.push_back(ends[0]);
  }

  std::vector<RecordReader> readers(fds.begin(), fds.end());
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
    for (const pid_t pid : pids) kill(pid, SIGKILL);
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
  return outcome;
}

}  // namespace pexolin::batch
