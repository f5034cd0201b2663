// pexolin-explain as a library, the one header its users include (the
// program's main, pexolin-batch, the page's and Python's bridges): the run
// explained (the Explanation: stop, cause, warnings by line and column, the
// lines and their charges), its three reports, its warnings, the mends of a
// file's bytes, and a stop message's words. What lies behind these (the
// capture of the input, the site texts) is explain's own.
#ifndef PEXOLIN_EXPLAIN_EXPLAIN_H_
#define PEXOLIN_EXPLAIN_EXPLAIN_H_

#include "explain/byte_text.h"    // IWYU pragma: export
#include "explain/dot_report.h"   // IWYU pragma: export
#include "explain/explanation.h"  // IWYU pragma: export
#include "explain/json_report.h"  // IWYU pragma: export
#include "explain/mends.h"        // IWYU pragma: export
#include "explain/stop_lookup.h"  // IWYU pragma: export
#include "explain/text_report.h"  // IWYU pragma: export
#include "explain/warnings.h"     // IWYU pragma: export

#endif  // PEXOLIN_EXPLAIN_EXPLAIN_H_
