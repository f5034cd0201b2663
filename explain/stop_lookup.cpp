/*
 * Explains a stop from its number and site alone, by joining the site's text with the words for
 * the number and the matching advice.
 */
#include "explain/stop_lookup.h"

#include <fmt/format.h>

#include "explain/site_texts.h"
#include "frame/engine.h"
#include "host/host_errors.h"

namespace pexolin {

std::string explainStop(const Stopped& stop) {
  const SiteText* const text = siteText(stop.site);
  if (text == nullptr) return {};
  char message[kStopMessageLength];
  const uint32_t length = formatStopLine(stop, message);
  // The stop does not tell which edge line was read, so "N" stands in for its index.
  const std::string checked = fmt::format(fmt::runtime(text->checked), fmt::arg("line", "N"));
  std::string out =
      fmt::format("{}\nError {:03}: {}.\nChecked: {}", std::string_view(message, length),
                  stop.number, errorNumberText(stop.number), checked);
  // The allowed values matter to a check of a value, not to a failed read.
  if (stop.number == kRangeError || stop.number == kBadNumber) {
    out += fmt::format(", which must be {}", text->allowed);
  }
  // No token is passed, so the advice for a number too large cannot be chosen here.
  const Advice advice = adviceFor(*text, stop.number);
  return out + fmt::format(".\nUsual causes: {}.\nTo mend: {}.\n", advice.causes, advice.mend);
}

std::optional<std::string> usualCauses(std::string_view message) {
  const std::optional<Stopped> stop = parseStopMessage(message);
  const SiteText* text = stop ? siteText(stop->site) : nullptr;
  if (text == nullptr) return std::nullopt;
  // The optional makes its own string from the pointer.
  return adviceFor(*text, stop->number).causes;
}

}  // namespace pexolin
