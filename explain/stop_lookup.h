// `pexolin-explain --stop`: a stop message that a user only has from a log,
// read back and explained without any input file: which check the location
// is, what the number means, and what usually causes it. The message is
// read by parseStopMessage (host/stop.h), beside where it is formed.
#ifndef PEXOLIN_EXPLAIN_STOP_LOOKUP_H_
#define PEXOLIN_EXPLAIN_STOP_LOOKUP_H_

#include <string>

#include "host/stop.h"

namespace pexolin {

// What `stop` means, in plain words over a few lines; empty when pexolin
// has no such location.
std::string explainStop(const Stopped& stop);

// The usual causes of the stop that `message` (as pexolin prints it) names,
// or none for a message that is no stop or a location without a text.
std::optional<std::string> usualCauses(std::string_view message);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_STOP_LOOKUP_H_
