// Writes the one-line result file. The line is held back until the close, so
// a failed write shows only there, once the file has been closed.
#ifndef PEXOLIN_SOLVER_RESULT_FILE_H_
#define PEXOLIN_SOLVER_RESULT_FILE_H_

#include <cstdint>

#include "frame/file_system.h"

namespace pexolin {

inline constexpr char kResultFileName[] = "pexolin.out";

// Creates (or truncates) the result file and writes `text` followed by CR LF.
// A failed create stops with its number and leaves an earlier file as it
// was; a failed write stops after the close with its number (101 when fewer
// bytes went out than asked), unless the close fails too, which then wins.
// Requires length <= 16.
void writeResultLine(FileSystem& fileSystem, const char* text, uint32_t length);

// Formats `value` in decimal ("-" for negatives, no leading zeros) into
// `out`, which holds at least 11 bytes. Returns the length.
uint32_t formatDecimal(int32_t value, char* out);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_RESULT_FILE_H_
