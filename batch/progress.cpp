#include "batch/progress.h"

#include <unistd.h>
#include <ctime>

#include <atomic>
#include <cmath>

#include "explain/explain.h"

namespace pexolin::batch {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kFirstDrawingNs = kSecondNs;  // a short run shows none
constexpr int64_t kRedrawNs = kSecondNs / 4;

int64_t nowNs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kSecondNs + now.tv_nsec;
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;  // progress is no output to insist on
    done += static_cast<size_t>(n);
  }
}

// Where a progress line stands drawn, for a break to erase it; -1: nowhere.
std::atomic<int> drawnOn{-1};

}  // namespace

Progress::Progress(int fd, size_t files)
    : fd_(fd), files_(files), startNs_(nowNs()), nextNs_(startNs_ + kFirstDrawingNs) {}

bool Progress::due() const { return nowNs() >= nextNs_; }

std::string Progress::text(size_t done, size_t files, double seconds) {
  std::string out = "pexolin-batch: ";
  out.append(groupedNumber(done)).append(" of ").append(groupedNumber(files)).append(" files");
  if (seconds <= 0 || done == 0) return out;
  const double rate = static_cast<double>(done) / seconds;
  out += ", " + groupedNumber(static_cast<uint64_t>(std::llround(rate))) + " files/s";
  const auto left = static_cast<uint64_t>(std::ceil(static_cast<double>(files - done) / rate));
  if (left >= 60) {
    out += ", " + std::to_string(left / 60) + " min " + std::to_string(left % 60) + " s left";
  } else {
    out += ", " + std::to_string(left) + " s left";
  }
  return out;
}

void Progress::draw(size_t done) {
  const int64_t now = nowNs();
  nextNs_ = now + kRedrawNs;
  // \r and "erase to the end of the line" draw over the last drawing.
  std::string line = "\r";
  line.append(text(done, files_, static_cast<double>(now - startNs_) / kSecondNs)).append("\x1b[K");
  // Before the write: a break right after it must find the line.
  drawnOn.store(fd_);
  writeAll(fd_, line);
  shown_ = true;
}

void Progress::erase() {
  if (!shown_) return;
  drawnOn.store(-1);
  writeAll(fd_, "\r\x1b[K");
  shown_ = false;
}

void Progress::eraseOnBreak() {
  static constexpr char kErase[] = "\r\x1b[K";
  const int fd = drawnOn.exchange(-1);
  // A break cannot report a failed write: there is no one left to tell.
  if (fd >= 0 && ::write(fd, kErase, sizeof kErase - 1) < 0) return;
}

}  // namespace pexolin::batch
