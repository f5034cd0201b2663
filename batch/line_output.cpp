/*
 * Gathers lines in one string and writes them out once it holds 65536 bytes or flush is called;
 * the first failed write sticks, and both methods then return false at once.
 */
#include "batch/line_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "host/output_error.h"

#ifndef PIPE_BUF  // Windows: only this process writes the output anyway
#define PIPE_BUF 4096
#endif

namespace pexolin::batch {

bool LineOutput::addLine(std::string_view line) {
  if (error_ != 0) return false;
  pending_.append(line);
  return pending_.size() < kBlock || flush();
}

bool LineOutput::flush() {
  if (error_ != 0) return false;
  if (!pending_.empty() && beforeWrite_) beforeWrite_();
  size_t done = 0;
  while (done < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(done);
    size_t piece = std::min<size_t>(rest.size(), PIPE_BUF);
    if (piece < rest.size()) {
      // With a PIPE_BUF of 4096, 5000 bytes left and the last line end within the limit at index
      // 4000, the piece is 4001 bytes.
      const size_t lastEnd = rest.rfind('\n', piece - 1);
      if (lastEnd != std::string_view::npos) piece = lastEnd + 1;
    }
    const ssize_t n = ::write(fd_, rest.data(), piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = outputError(errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  return error_ == 0;
}

}  // namespace pexolin::batch
