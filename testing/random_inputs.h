// Random input files of every family the end-to-end tests use, from
// well-formed networks to random bytes, missing files and directories. The
// differential test and the batch speed measurement draw from the same
// families.
#ifndef PEXOLIN_TESTING_RANDOM_INPUTS_H_
#define PEXOLIN_TESTING_RANDOM_INPUTS_H_

#include <random>
#include <string>

namespace pexolin {

enum class InputFamily {
  WellFormed,       // a random network, 0..100 nodes, small to full cost ranges
  LfLineEnds,       // a well-formed network with LF line ends
  Truncated,        // a well-formed network cut at a random byte
  BadToken,         // one token replaced by a non-number or an out-of-range one
  RandomBytes,      // bytes of any value, mostly digits and blanks
  OversizedCounts,  // a header beyond the limits of its counts
  NodesAboveCount,  // lines naming nodes above the count, or beyond 100
  RepeatedPairs,    // the same pairs named again and again
  ManyLines,        // 100 nodes and 4990 to 5010 lines
  Missing,          // no file at the path
  Directory,        // a directory at the path
};
inline constexpr int kInputFamilies = 11;

// A random file of `family` (empty for Missing and Directory).
std::string randomInputBytes(InputFamily family, std::mt19937& random);

// Puts a random input of `family` at `path`: the file, a directory, or
// nothing. Returns false when the host refused.
bool placeRandomInput(InputFamily family, std::mt19937& random, const std::string& path);

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_RANDOM_INPUTS_H_
