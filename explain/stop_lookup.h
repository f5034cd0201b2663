// `pexolin-explain --stop`: a stop message that a user only has from a log,
// read back and explained without any input file: which check the location
// is, what the number means, and what usually causes it.
#ifndef PEXOLIN_EXPLAIN_STOP_LOOKUP_H_
#define PEXOLIN_EXPLAIN_STOP_LOOKUP_H_

#include <optional>
#include <string>
#include <string_view>

#include "host/stop.h"

namespace pexolin {

// The stop of the number `number` ("201", 1..255) and the location
// `location` ("0001:000C", hexadecimal digits of either case, a final "."
// allowed); nothing when either is malformed.
std::optional<Stopped> parseStop(std::string_view number, std::string_view location);

// The stop of a whole message, "Runtime error 201 at 0001:000C."; nothing
// when it is not one.
std::optional<Stopped> parseStopMessage(std::string_view message);

// What `stop` means, in plain words over a few lines; empty when pexolin
// has no such location.
std::string explainStop(const Stopped& stop);

// The usual causes of the stop that `message` (as pexolin prints it) names,
// or none for a message that is no stop or a location without a text.
std::optional<std::string> usualCauses(std::string_view message);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_STOP_LOOKUP_H_
