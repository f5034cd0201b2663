#include "textio/line_of_four.h"

#include "host/run_observer.h"
#include "textio/text_bytes.h"

namespace pexolin {

uint32_t tokensOfLineOfFour(const uint8_t* line, uint64_t start, uint64_t (&starts)[4],
                            uint32_t (&lengths)[4]) {
  uint32_t at = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    // The first space or CR among the token's next eight bytes ends it, or
    // it has eight.
    const uint64_t word = bytes::loadWord(line + at);
    starts[k] = start + at;
    lengths[k] =
        bytes::firstMarked(bytes::matchBytes(word, ' ') | bytes::matchBytes(word, kCarriageReturn));
    at += lengths[k] + 1;
  }
  return at + 1;  // behind the CR and its LF
}

void tokensOfLooseLine(const uint8_t* line, uint64_t start, uint64_t (&starts)[4],
                       uint32_t (&lengths)[4]) {
  uint32_t at = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    while (line[at] <= kLastBlank) ++at;
    starts[k] = start + at;
    const uint32_t first = at;
    while (line[at] > kLastBlank) ++at;
    lengths[k] = at - first;
  }
}

// A listener that does not take the line whole hears its four numbers one
// by one, with their tokens, as if each had been read on its own.
void RunObserver::onLineOfFour(Reading reading, uint32_t line, const int32_t (&values)[4],
                               uint64_t start, const uint8_t* bytes) {
  constexpr Field kFields[4] = {Field::From, Field::To, Field::SelectedCost, Field::UnselectedCost};
  uint64_t starts[4];
  uint32_t lengths[4];
  tokensOfLineOfFour(bytes, start, starts, lengths);
  for (uint32_t k = 0; k < 4; ++k) {
    onNumber(reading, kFields[k], line, values[k], starts[k], lengths[k]);
  }
}

}  // namespace pexolin
