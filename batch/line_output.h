// Standard output for whole lines. Lines are gathered in blocks and written
// in pieces of at most PIPE_BUF bytes that end at a line end. A break (its
// handler ends the process) is never held back, so a batch writing into a
// stalled pipe still ends at once; and as a pipe takes a piece that small
// whole or not at all, it cuts no line in a pipe, nor in a file, whose
// writes a break does not interrupt. Only a line longer than PIPE_BUF, or a
// terminal or socket, can be cut.
#ifndef PEXOLIN_BATCH_LINE_OUTPUT_H_
#define PEXOLIN_BATCH_LINE_OUTPUT_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pexolin::batch {

class LineOutput {
 public:
  // Writes to `fd`, which stays open; `beforeWrite`, when set, runs before
  // each write of lines (to clear a progress line on the same terminal).
  explicit LineOutput(int fd, std::function<void()> beforeWrite = {})
      : fd_(fd), beforeWrite_(std::move(beforeWrite)) {}

  // Adds one whole line, LF included; writes the block once it is large.
  // Returns false when a write failed (see error()).
  bool addLine(std::string_view line);

  // Writes every line added so far. Returns false when a write failed.
  bool flush();

  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  static constexpr size_t kBlock = 1 << 16;

  int fd_;
  std::function<void()> beforeWrite_;
  std::string pending_;
  int error_ = 0;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_LINE_OUTPUT_H_
