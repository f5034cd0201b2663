/*
 * Defines the one listener pointer that setRunObserver writes and runObserver reads.
 */
#include "frame/run_observer.h"

namespace pexolin {

RunObserver* ActiveRunObserver = nullptr;

}  // namespace pexolin
