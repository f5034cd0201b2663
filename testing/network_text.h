// Builds input files for tests: lines joined and ended by CR LF.
#ifndef PEXOLIN_TESTING_NETWORK_TEXT_H_
#define PEXOLIN_TESTING_NETWORK_TEXT_H_

#include <initializer_list>
#include <string>

namespace pexolin {

inline std::string crlfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// `count` copies of one CR LF line.
inline std::string repeatedLine(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_NETWORK_TEXT_H_
