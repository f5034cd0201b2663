/*
 * Builds the bytes of a random input, one builder per family, and puts them at a path. Most
 * builders draw a list of lines with network(), change or extend it, and let text() spell it out
 * under a header that counts the lines; others damage finished text or write raw bytes. All draws
 * come from the caller's generator and advance it, so adding or reordering a draw changes every
 * later input of the same seed.
 */
#include "testing/random_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace pexolin {
namespace {

// Both ends are included, and `lo` must not exceed `hi`.
int pick(std::mt19937& random, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(random);
}

// A number in one of the forms the reader takes: plain, with a sign or
// leading zeros, or hexadecimal after '$'.
std::string token(std::mt19937& random, int value) {
  char text[16];
  switch (pick(random, 0, 9)) {
    case 0:
      // The sign is written apart so that the zeros follow it: -5 becomes "-005", where "00%d"
      // would give "00-5". The hexadecimal case does the same, with -26 as "-$1a".
      std::snprintf(text, sizeof text, value < 0 ? "-00%d" : "00%d", value < 0 ? -value : value);
      return text;
    case 1:
      std::snprintf(text, sizeof text, "%+d", value);
      return text;
    case 2:
      std::snprintf(text, sizeof text, value < 0 ? "-$%x" : "$%x", value < 0 ? -value : value);
      return text;
    // Seven of the ten draws end here, so plain decimal stays the usual form.
    default:
      return std::to_string(value);
  }
}

std::string separator(std::mt19937& random) {
  switch (pick(random, 0, 7)) {
    case 0:
      return "\t";
    case 1:
      return "  ";
    default:
      return " ";
  }
}

struct Line {
  int from, to, selectedCost, unselectedCost;
};

std::string text(std::mt19937& random, int nodes, const std::vector<Line>& lines,
                 const char* end = "\r\n") {
  // The count is taken from the list itself, so lines that a caller adds beforehand are counted
  // too.
  std::string bytes = token(random, nodes) + separator(random) +
                      token(random, static_cast<int>(lines.size())) + end;
  for (const Line& line : lines) {
    bytes += token(random, line.from) + separator(random) + token(random, line.to) +
             separator(random) + token(random, line.selectedCost) + separator(random) +
             token(random, line.unselectedCost);
    // About one line in ten carries words after its fourth number.
    if (pick(random, 0, 9) == 0) bytes += " rest of the line";
    bytes += end;
  }
  return bytes;
}

// The range is lopsided like a signed integer's: 32768 gives -32768 to 32767, the whole of 16
// bits.
int cost(std::mt19937& random, int range) { return pick(random, -range, range - 1); }

int costRange(std::mt19937& random) {
  static const int kRanges[] = {3, 10, 1000, 32768};
  return kRanges[pick(random, 0, 3)];
}

// Pairs of nodes 1..nodes, each named at most once, in random order and
// orientation; some pairs are left to the completion.
std::vector<Line> network(std::mt19937& random, int nodes) {
  std::vector<Line> lines;
  const int range = costRange(random);
  // Drawn once per network, so density varies between files: 0 drops every pair, 10 keeps every
  // pair, and 3 keeps about three in ten.
  const int keep = pick(random, 0, 10);  // out of 10 pairs
  for (int a = 1; a <= nodes; ++a) {
    for (int b = a + 1; b <= nodes; ++b) {
      if (pick(random, 0, 9) >= keep) continue;
      const bool flip = pick(random, 0, 1) == 0;
      lines.push_back(Line{flip ? b : a, flip ? a : b, cost(random, range), cost(random, range)});
    }
  }
  std::shuffle(lines.begin(), lines.end(), random);
  return lines;
}

int nodeCount(std::mt19937& random) {
  // One file in four is close to 100 nodes; the others have at most 40. With 0 or 1 nodes there
  // are no pairs, and the file is a header alone.
  return pick(random, 0, 3) == 0 ? pick(random, 90, 100) : pick(random, 0, 40);
}

std::string wellFormed(std::mt19937& random, const char* end = "\r\n") {
  const int nodes = nodeCount(random);
  return text(random, nodes, network(random, nodes), end);
}

std::string badToken(std::mt19937& random) {
  // Not numbers, and numbers beyond the range of any field.
  static const char* const kBad[] = {"x",     "1x",     "$",          "$g",    "--1",
                                     "+-2",   "1.5",    "0x10",       "40000", "-32769",
                                     "65536", "$10000", "99999999999"};
  std::string bytes = wellFormed(random);
  // Replace the token that begins at a random start of a token.
  std::vector<size_t> starts;
  // A token is a run of bytes above 32, compared as unsigned so that the test does not depend on
  // the sign of char. The header guarantees at least two starts, so the draw below has a range;
  // words after a line's numbers count as tokens too.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) > 32 &&
        (i == 0 || static_cast<unsigned char>(bytes[i - 1]) <= 32)) {
      starts.push_back(i);
    }
  }
  const size_t start =
      starts[static_cast<size_t>(pick(random, 0, static_cast<int>(starts.size()) - 1))];
  // The scan stops at the first blank or line end, so the separators around the replaced token
  // survive.
  size_t end = start;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) > 32) ++end;
  return bytes.replace(start, end - start,
                       kBad[pick(random, 0, static_cast<int>(std::size(kBad)) - 1)]);
}

std::string randomBytes(std::mt19937& random) {
  static const char kCommon[] = "0123456789 \r\n-+$";
  std::string bytes(static_cast<size_t>(pick(random, 0, 300)), '\0');
  for (char& c : bytes) {
    // One byte in four may have any value. The array's size includes its closing NUL, so
    // subtracting 2 gives the index of the last real character, '$'.
    c = pick(random, 0, 3) == 0 ? static_cast<char>(pick(random, 0, 255))
                                : kCommon[pick(random, 0, sizeof kCommon - 2)];
  }
  return bytes;
}

std::string oversizedCounts(std::mt19937& random) {
  static const int kCounts[] = {101, 255, 256, 32767, 32768, 65535, 65536, 70000, 5001, -1};
  // Just one of the two counts comes from the list; the other stays small, so each limit is met on
  // its own.
  const bool nodesBig = pick(random, 0, 1) == 0;
  const int big = kCounts[pick(random, 0, 9)];
  const int nodes = nodesBig ? big : pick(random, 0, 10);
  const int edges = nodesBig ? pick(random, 0, 3) : big;
  std::string bytes = std::to_string(nodes) + " " + std::to_string(edges) + "\r\n";
  // Three lines follow whatever the header claims, so the count and the lines seldom agree.
  for (int i = 0; i < 3; ++i) bytes += "1 2 3 4\r\n";
  return bytes;
}

std::string nodesAboveCount(std::mt19937& random) {
  static const int kNodes[] = {0, 101, 255, 256, 300, -1};
  const int nodes = pick(random, 1, 30);
  std::vector<Line> lines = network(random, nodes);
  const int extra = pick(random, 1, 5);
  for (int i = 0; i < extra; ++i) {
    // Half the time the node is above the count but at most 100: with 30 nodes, 31 to 100. `nodes`
    // is at most 30, so that range is never empty. Otherwise it comes from the list, which also
    // holds 0 and -1.
    const int above =
        pick(random, 0, 1) == 0 ? pick(random, nodes + 1, 100) : kNodes[pick(random, 0, 5)];
    const int other = pick(random, 1, nodes);
    const bool first = pick(random, 0, 1) == 0;
    // The position may equal the size, which appends and also works on an empty list.
    lines.insert(lines.begin() + pick(random, 0, static_cast<int>(lines.size())),
                 Line{first ? above : other, first ? other : above, pick(random, -9, 9),
                      pick(random, -9, 9)});
  }
  return text(random, nodes, lines);
}

std::string repeatedPairs(std::mt19937& random) {
  const int nodes = pick(random, 2, 100);
  std::vector<Line> lines = network(random, nodes);
  const int repeats = pick(random, 1, 200);
  const int range = costRange(random);
  for (int i = 0; i < repeats; ++i) {
    const int a = pick(random, 1, nodes);
    // At least one added line in five joins a node to itself.
    const int b = pick(random, 0, 4) == 0 ? a : pick(random, 1, nodes);
    lines.push_back(Line{a, b, cost(random, range), cost(random, range)});
  }
  // Shuffled again so that the added lines fall among the network's own instead of after them.
  std::shuffle(lines.begin(), lines.end(), random);
  return text(random, nodes, lines);
}

std::string manyLines(std::mt19937& random) {
  std::vector<Line> lines;
  const int range = costRange(random);
  // Each pair once makes 100 * 99 / 2 = 4950 lines; the 40 to 60 below bring the total to 4990 to
  // 5010. As nothing is shuffled, those extra lines come last, and each repeats a pair or joins a
  // node to itself.
  for (int a = 1; a <= 100; ++a) {
    for (int b = a + 1; b <= 100; ++b)
      lines.push_back(Line{a, b, cost(random, range), cost(random, range)});
  }
  const int more = pick(random, 40, 60);
  for (int i = 0; i < more; ++i) {
    lines.push_back(
        Line{pick(random, 1, 100), pick(random, 1, 100), cost(random, range), cost(random, range)});
  }
  return text(random, 100, lines);
}

}  // namespace

std::string randomInputBytes(InputFamily family, std::mt19937& random) {
  switch (family) {
    case InputFamily::WellFormed:
      return wellFormed(random);
    case InputFamily::LfLineEnds:
      return wellFormed(random, "\n");
    case InputFamily::Truncated: {
      std::string bytes = wellFormed(random);
      // Both extremes can be drawn: an empty file and an uncut one.
      bytes.resize(static_cast<size_t>(pick(random, 0, static_cast<int>(bytes.size()))));
      return bytes;
    }
    case InputFamily::BadToken:
      return badToken(random);
    case InputFamily::RandomBytes:
      return randomBytes(random);
    case InputFamily::OversizedCounts:
      return oversizedCounts(random);
    case InputFamily::NodesAboveCount:
      return nodesAboveCount(random);
    case InputFamily::RepeatedPairs:
      return repeatedPairs(random);
    case InputFamily::ManyLines:
      return manyLines(random);
    case InputFamily::Missing:
    case InputFamily::Directory:
      return "";
  }
  return "";
}

bool placeRandomInput(InputFamily family, std::mt19937& random, const std::string& path) {
  // Nothing is removed here, so the caller must pick a path where no file exists.
  if (family == InputFamily::Missing) return true;
  // mkdir also fails when the path is already taken, which returns false.
  if (family == InputFamily::Directory) return mkdir(path.c_str(), 0755) == 0;
  std::ofstream out(path, std::ios::binary);
  out << randomInputBytes(family, random);
  // A failed opening leaves the stream in a failed state, so it returns false as well.
  return static_cast<bool>(out);
}

}  // namespace pexolin
