// Where the four tokens of an edge line of the usual form lie: four tokens
// of 1 to 8 bytes (an optional sign and digits) parted by single spaces,
// then CR LF. The reader takes such a line whole; a listener that wants its
// tokens one by one finds them here.
#ifndef PEXOLIN_TEXTIO_LINE_OF_FOUR_H_
#define PEXOLIN_TEXTIO_LINE_OF_FOUR_H_

#include <cstdint>

namespace pexolin {

// The tokens of a line of the usual form at `line`, which starts at file
// offset `start`. Sets where each began and how long it is; returns the
// line's length, CR LF included. Reads up to 8 bytes from each token's
// start, so 40 from `line`.
uint32_t tokensOfLineOfFour(const uint8_t* line, uint64_t start, uint64_t (&starts)[4],
                            uint32_t (&lengths)[4]);

// The same for a line of the loose form (textio/line_kernel.h) at `line`:
// each token behind the blanks before it, a run of bytes above 32. Reads
// the line up to its fourth token's end.
void tokensOfLooseLine(const uint8_t* line, uint64_t start, uint64_t (&starts)[4],
                       uint32_t (&lengths)[4]);

}  // namespace pexolin

#endif  // PEXOLIN_TEXTIO_LINE_OF_FOUR_H_
