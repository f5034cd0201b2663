// The one-line result file. The line is held back until the close, so a
// failed write shows only there, once the file has been closed.
#ifndef PEXOLIN_SOLVER_RESULT_FILE_H_
#define PEXOLIN_SOLVER_RESULT_FILE_H_

#include <cstdint>

#include "host/file_names.h"
#include "host/file_system.h"
#include "solver/select_pairs.h"

namespace pexolin {

// Formats `value` in decimal ("-" for negatives, no leading zeros) into
// `out`, which holds at least 11 bytes. Returns the length.
uint32_t formatDecimal(int32_t value, char* out);

// The result line for `verdict`: "NU" when short, else `total` in decimal;
// then CR LF. `out` holds kMaxResultLine bytes. Returns the length.
uint32_t formatResultLine(Verdict verdict, int32_t total, char* out);

// Creates (or truncates) the result file and writes line[0..length). A
// failed create stops with its number and leaves an earlier file as it was;
// a failed write stops after the close with its number (101 when fewer bytes
// went out than asked), unless the close fails too, which then wins.
void writeResultLine(FileSystem& fileSystem, const char* line, uint32_t length);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_RESULT_FILE_H_
