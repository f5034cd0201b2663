// Lets tests take a stop as a value, and print it.
#ifndef PEXOLIN_TESTING_STOP_TRAP_H_
#define PEXOLIN_TESTING_STOP_TRAP_H_

#include <optional>
#include <ostream>

#include "host/check_sites.h"
#include "host/stop.h"

namespace pexolin {

std::ostream& operator<<(std::ostream& out, const Stopped& stop);
std::ostream& operator<<(std::ostream& out, Site site);

// Runs `body`; returns the stop it ended in, or nothing if it returned.
template <typename Body>
std::optional<Stopped> catchStop(Body body) {
  try {
    body();
  } catch (const Stopped& stop) {
    return stop;
  }
  return std::nullopt;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_STOP_TRAP_H_
