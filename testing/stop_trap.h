// Lets tests watch a run-time stop instead of dying of it: while a StopTrap
// lives, RuntimeStop throws Stopped, which catchStop turns into a value.
#ifndef PEXOLIN_TESTING_STOP_TRAP_H_
#define PEXOLIN_TESTING_STOP_TRAP_H_

#include <optional>
#include <ostream>

#include "frame/check_sites.h"
#include "frame/runtime_stop.h"

namespace pexolin {

std::ostream& operator<<(std::ostream& out, const Stopped& stop);
std::ostream& operator<<(std::ostream& out, Site site);

class StopTrap {
 public:
  StopTrap() { setStopsAsValues(true); }
  ~StopTrap() { setStopsAsValues(false); }
  StopTrap(const StopTrap&) = delete;
  StopTrap& operator=(const StopTrap&) = delete;
};

// Runs `body`; returns the stop it ended in, or nothing if it returned.
template <typename Body>
std::optional<Stopped> catchStop(Body body) {
  StopTrap trap;
  try {
    body();
  } catch (const Stopped& stop) {
    return stop;
  }
  return std::nullopt;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_STOP_TRAP_H_
