// Plain words for every place where pexolin can stop: what the check there
// is, which values it allows, what usually makes it fail and how to mend the
// input; and which token of the file is at fault there, if any.
#ifndef PEXOLIN_EXPLAIN_SITE_TEXTS_H_
#define PEXOLIN_EXPLAIN_SITE_TEXTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/check_sites.h"
#include "host/run_observer.h"

namespace pexolin {

// The token a stop is about.
enum class FaultToken : uint8_t {
  None,      // a file operation or a table check: no token is at fault
  Checked,   // the number the check has just read
  BadToken,  // on 106, the first token of the statement that is no number
  Field,     // the number of the site's field: a header count taken as a bound, or a
             // node of the edge line the check is about, once the line is read
};

// The reading, the token and the values that pass come from the site's row
// in kCheckSites.
struct SiteText {
  Site site;
  Reading reading;  // the reading whose tokens the fault names
  FaultToken fault;
  Field field;          // with FaultToken::Field
  std::string checked;  // what is checked; "{line}" stands for the edge line's index
  std::string allowed;  // the values that pass, empty for a file operation
  std::string causes;   // what usually makes the check fail
  std::string mend;     // how to mend the input or the setting
};

// The text of `site`, or nullptr for a location pexolin does not have.
const SiteText* siteText(Site site);

struct Advice {
  const char* causes;
  const char* mend;
};

// What usually causes a stop with `number` at `text`, and how to mend it: a
// statement that reads tokens fails by a bad token (106) or by its read;
// `token` is the token at fault, if any.
Advice adviceFor(const SiteText& text, uint8_t number,
                 std::optional<std::string_view> token = std::nullopt);

// What `text` checks, for edge line `line`, starting in lower case.
std::string checkedWords(const SiteText& text, uint32_t line);

// The cause that error number `number` stands for, in plain words.
std::string errorNumberText(uint8_t number);

// What was checked and what was found, for a stop with `number` at `text`:
// `line` is the edge line's index (0 for the header), `value` the value at
// fault and `token` its bytes, where the fault names a token.
std::string stopWords(const SiteText& text, uint8_t number, uint32_t line,
                      std::optional<int32_t> value, std::optional<std::string> token);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_SITE_TEXTS_H_
