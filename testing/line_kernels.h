// Every line kernel this build has, behind one face, so that a test or a
// fuzz target checks each of them on its own against the same references:
// forEachKernel(check) calls check(Portable{}), and check(Sse2{}) where SSE2
// is compiled in.
#ifndef PEXOLIN_TESTING_LINE_KERNELS_H_
#define PEXOLIN_TESTING_LINE_KERNELS_H_

#include <cstdint>

#include "textio/line_kernel_portable.h"
#include "textio/line_kernel_sse2.h"

namespace pexolin::kernel_test {

struct Portable {
  static constexpr const char* kName = "portable";
  static kernel::portable::LineMasks lineMasks(const uint8_t* window) {
    return kernel::portable::lineMasks(window);
  }
  static uint32_t measureLineOfFour(const uint8_t* line, const kernel::portable::LineMasks& masks,
                                    uint32_t offset, int32_t (&values)[4]) {
    return kernel::portable::measureLineOfFour(line, masks, offset, values);
  }
  static uint32_t measureLooseLine(const uint8_t* line, int32_t (&values)[4]) {
    return kernel::portable::measureLooseLine(line, values);
  }
  static bool packInRange(const int32_t (&v)[4], const int32_t (&low)[4], const int32_t (&high)[4],
                          int16_t (&out)[4]) {
    return kernel::portable::packInRange(v, low, high, out);
  }
};

#if defined(__SSE2__)
struct Sse2 {
  static constexpr const char* kName = "sse2";
  static kernel::sse2::LineMasks lineMasks(const uint8_t* window) {
    return kernel::sse2::lineMasks(window);
  }
  static uint32_t measureLineOfFour(const uint8_t* line, const kernel::sse2::LineMasks& masks,
                                    uint32_t offset, int32_t (&values)[4]) {
    return kernel::sse2::measureLineOfFour(line, masks, offset, values);
  }
  static uint32_t measureLooseLine(const uint8_t* line, int32_t (&values)[4]) {
    return kernel::sse2::measureLooseLine(line, values);
  }
  static bool packInRange(const int32_t (&v)[4], const int32_t (&low)[4], const int32_t (&high)[4],
                          int16_t (&out)[4]) {
    return kernel::sse2::packInRange(v, low, high, out);
  }
};
#endif

template <typename Check>
void forEachKernel(Check&& check) {
  check(Portable{});
#if defined(__SSE2__)
  check(Sse2{});
#endif
}

}  // namespace pexolin::kernel_test

#endif  // PEXOLIN_TESTING_LINE_KERNELS_H_
