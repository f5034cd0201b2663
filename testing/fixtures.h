// Files that many tests share: the file names as users know them, an input
// whose answer is easy to check by hand, and a result file left by an earlier
// run.
#ifndef PEXOLIN_TESTING_FIXTURES_H_
#define PEXOLIN_TESTING_FIXTURES_H_

namespace pexolin {

// For the tests of the real binary, which do not link the core: they name
// the files as README does, so that a renamed file in the core fails them.
// Tests that link the core use its kInputFileName and kResultFileName.
inline constexpr char kInput[] = "8-pexo~1.in";
inline constexpr char kResult[] = "pexolin.out";

// Three nodes and a joined verdict, so the input is read twice: the pairs
// (2, 3) and (1, 3) are selected, and 5 + 2 is charged.
inline constexpr char kThreeNodes[] = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n";
inline constexpr char kThreeNodesAnswer[] = "7\r\n";

// A result file that must survive every stop before the result is created.
inline constexpr char kEarlier[] = "an earlier answer\r\n";

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_FIXTURES_H_
