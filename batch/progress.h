// The progress of a long batch on a terminal: files done out of all, files
// per second and the time left, on one line of standard error that is
// drawn anew a few times a second and erased at the end.
#ifndef PEXOLIN_BATCH_PROGRESS_H_
#define PEXOLIN_BATCH_PROGRESS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace pexolin::batch {

class Progress {
 public:
  // Draws on `fd` for a batch of `files` files, from the time of the call.
  Progress(int fd, size_t files);

  // Whether a new drawing is due: the run has lasted a second, and the last
  // drawing is a quarter of a second old. Costs one look at the clock.
  bool due() const;
  // Draws "pexolin-batch: DONE of FILES files, RATE files/s, SECONDS s left".
  void draw(size_t done);
  // Erases the line drawn, if any.
  void erase();
  // Erases the line that any Progress left drawn, if any, by async-signal-
  // safe calls only: for a break.
  static void eraseOnBreak();

  // The text of a drawing, without the escapes around it.
  static std::string text(size_t done, size_t files, double seconds);

 private:
  int fd_;
  size_t files_;
  int64_t startNs_;
  int64_t nextNs_;  // the earliest time of the next drawing
  bool shown_ = false;
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_PROGRESS_H_
