// The number reader's kernels for edge lines of the common form: four
// tokens of at most eight bytes each (an optional sign and digits), parted by
// single spaces and ended by CR LF.
//
// Each kernel is a namespace of pexolin::kernel that offers the same:
//
//   struct LineMasks;  // what the kernel knows of a window of 64 bytes
//     Its field uint64_t lineBytes has bit i set for every byte i that may
//     lie in such a line before its CR: each space, sign and digit, and
//     never a CR. Only a line that ends in the window can then be one of
//     the common form.
//   LineMasks lineMasks(const uint8_t* window);
//     The masks of the 64 bytes at `window`, all of which must be readable.
//   uint32_t measureLineOfFour(const uint8_t* line, const LineMasks& masks,
//                              uint32_t offset, int32_t (&values)[4]);
//     When `line`, byte `offset` (below 64) of the window of `masks`, starts
//     a line of the common form whose CR lies inside the window, its four
//     values into `values` and its length, CR LF included; else 0 and
//     `values` untouched. Reads no byte beyond line[71].
//   uint32_t measureLooseLine(const uint8_t* line, int32_t (&values)[4]);
//     The same, from `line` on, for a line of the loose form, of which the
//     common one is a part: its first four tokens each an optional sign and
//     digits, eight bytes at most, with any blanks before and between them
//     (bytes 0..32 but the CR and the mark, 26), then any bytes up to its
//     CR LF, none of them the mark or 255; its CR among line[0..63). Such a
//     line reads as four readNumber and a skipLine read it. Reads no byte
//     beyond line[71].
//   constexpr bool kReadsLooseLines;
//     Whether the reader takes loose lines through measureLooseLine, or
//     leaves them to the number-by-number reading, which is faster than a
//     kernel without vectors.
//   bool packInRange(const int32_t (&v)[4], const int32_t (&low)[4],
//                    const int32_t (&high)[4], int16_t (&out)[4]);
//     True, and the four values as 16-bit ones in `out`, when every v[i]
//     lies in low[i]..high[i], bounds that must themselves be 16-bit; else
//     false and `out` untouched.
//
// `portable` is plain C++ and is built everywhere; `sse2` exists where the
// compiler targets SSE2. `active` is the one the reader uses: `sse2` unless
// it is missing or PEXOLIN_PORTABLE_KERNELS is defined.
#ifndef PEXOLIN_TEXTIO_LINE_KERNEL_H_
#define PEXOLIN_TEXTIO_LINE_KERNEL_H_

#include <cstdint>

#include "textio/text_bytes.h"

namespace pexolin::kernel {

// Entry n moves a token of n bytes, read from its first byte into a 64-bit
// word, to the top of the word: 256 to the power 8 - n.
inline constexpr uint64_t kTokenScale[9] = {
    0, 1ull << 56, 1ull << 48, 1ull << 40, 1ull << 32, 1ull << 24, 1ull << 16, 1ull << 8, 1};

// Declared here so that `active` can name either, whichever header comes
// first.
namespace portable {}
namespace sse2 {}

}  // namespace pexolin::kernel

#include "textio/line_kernel_portable.h"
#if defined(__SSE2__) && !defined(PEXOLIN_PORTABLE_KERNELS)
#include "textio/line_kernel_sse2.h"
namespace pexolin::kernel {
namespace active = sse2;
}
#else
namespace pexolin::kernel {
namespace active = portable;
}
#endif

#endif  // PEXOLIN_TEXTIO_LINE_KERNEL_H_
