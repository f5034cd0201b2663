#include "host/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pexolin {
namespace {

TEST(HostErrors, MapsOntoTheDocumentedNumbers) {
  const struct {
    int error;
    uint8_t number;
  } cases[] = {
      {ENOENT, 2},
      {EACCES, 5},
      {EPERM, 5},
      {ENOSPC, 101},
#ifdef EDQUOT
      {EDQUOT, 101},
#endif
      {EFBIG, 101},
      {EROFS, 150},
      {ENXIO, 152},
      {ENODEV, 152},
#ifdef ENOMEDIUM
      {ENOMEDIUM, 152},
#endif
      {EIO, 162},
      // Everything else passes through unchanged, as the host numbers it:
      // Windows' C runtime numbers some of them differently.
      {EMFILE, 24},
      {EISDIR, 21},
      {EBADF, 9},
#ifdef _WIN32
      {ENAMETOOLONG, 38},
      {ELOOP, 114},
#else
      {ENAMETOOLONG, 36},
      {ELOOP, 40},
#endif
      {ENOTDIR, 20},
      // Nothing may print as 000 or be cut to 8 bits.
      {0, 162},
      {256, 162},
      {-1, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorNumberFor(c.error), c.number) << "errno " << c.error;
  }
}

// A number the program gives for a host failure that numbers it otherwise
// is the program's own, and must have words that say what it means.
TEST(HostErrors, EveryNumberOfItsOwnHasWords) {
  for (int error = -1; error <= 300; ++error) {
    const uint8_t number = errorNumberFor(error);
    if (number != error) {
      EXPECT_NE(errorNumberWords(number), nullptr) << "errno " << error << " gives " << +number;
    }
  }
  EXPECT_NE(errorNumberWords(kBadNumber), nullptr);
  EXPECT_NE(errorNumberWords(kRangeError), nullptr);
  EXPECT_EQ(errorNumberWords(13), nullptr);  // a host's own number
}

}  // namespace
}  // namespace pexolin
