// What the server tells of a document, as LSP objects: explain's findings as
// diagnostics, hovers on numbers and on line 1, and quick fixes where the
// mend is in the text. Every fact comes from the explanation of the
// document's bytes; nothing here decides a rule of pexolin.
#ifndef PEXOLIN_LSP_FINDINGS_H_
#define PEXOLIN_LSP_FINDINGS_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/lsp/text_index.h"
#include "explain/warnings.h"

namespace pexolin::lsp {

// The diagnostics for `x`, explained (in full detail) from the bytes `index`
// is over: the causes of a stop first, each with the stop as related
// information, then the stop, the faults further on, and the other warnings.
nlohmann::json diagnostics(const Explanation& x, const std::vector<Warning>& warnings,
                           const TextIndex& index, const std::string& uri);

// The hover at `p`: the number there (its field, line, value and range, and
// its line's charge), or on line 1 the answer or the stop; nothing elsewhere.
std::optional<nlohmann::json> hover(const Explanation& x, const TextIndex& index, Position p);

// The quick fixes whose diagnostics touch the lines `from`..`to` (from 0).
nlohmann::json codeActions(const std::vector<Warning>& warnings, const TextIndex& index,
                           const std::string& uri, uint32_t from, uint32_t to);

}  // namespace pexolin::lsp

#endif  // PEXOLIN_LSP_FINDINGS_H_
