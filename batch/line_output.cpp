#include "batch/line_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace pexolin::batch {

bool LineOutput::addLine(std::string_view line) {
  if (error_ != 0) return false;
  pending_.append(line);
  return pending_.size() < kBlock || flush();
}

bool LineOutput::flush() {
  if (error_ != 0) return false;
  if (pending_.empty()) return true;
  sigset_t breakOnly;
  sigset_t before;
  sigemptyset(&breakOnly);
  sigaddset(&breakOnly, SIGINT);
  sigprocmask(SIG_BLOCK, &breakOnly, &before);
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  // A break that came meanwhile is delivered here, after whole lines only.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return error_ == 0;
}

}  // namespace pexolin::batch
