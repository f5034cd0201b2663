/*
 * Prints a site as two hexadecimal halves, 0x00123ABC as 0012:3ABC, and a stop with its site.
 */
#include "testing/stop_trap.h"

#include <cstdio>

namespace pexolin {

std::ostream& operator<<(std::ostream& out, Site site) {
  const auto value = static_cast<uint32_t>(site);
  // Nine characters and the NUL.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", value >> 16, value & 0xFFFF);
  return out << text;
}

std::ostream& operator<<(std::ostream& out, const Stopped& stop) {
  return out << "stop " << static_cast<int>(stop.number) << " at " << stop.site;
}

}  // namespace pexolin
