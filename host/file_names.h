// The two files a run knows by name, both in the current directory.
#ifndef PEXOLIN_HOST_FILE_NAMES_H_
#define PEXOLIN_HOST_FILE_NAMES_H_

#include <cstdint>

namespace pexolin {

// The input, read by the load and, on a joined verdict, by the charging.
inline constexpr char kInputFileName[] = "8-pexo~1.in";

// The result, created after all reading is done.
inline constexpr char kResultFileName[] = "pexolin.out";

// The longest result line, "-2147483648" and CR LF.
inline constexpr uint32_t kMaxResultLine = 13;

}  // namespace pexolin

#endif  // PEXOLIN_HOST_FILE_NAMES_H_
