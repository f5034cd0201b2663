#include "explain/stop_lookup.h"

#include <fmt/format.h>

#include <charconv>

#include "explain/site_texts.h"
#include "frame/engine.h"
#include "host/host_errors.h"

namespace pexolin {
namespace {

constexpr std::string_view kMessageStart = "Runtime error ";
constexpr std::string_view kMessageMiddle = " at ";
constexpr size_t kHalfDigits = 4;  // each half of "SSSS:OOOO"

std::optional<uint32_t> hexHalf(std::string_view digits) {
  uint32_t value = 0;
  if (digits.size() != kHalfDigits) return std::nullopt;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Stopped> parseStop(std::string_view number, std::string_view location) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 1 ||
      value > 255) {
    return std::nullopt;
  }
  if (location.ends_with('.')) location.remove_suffix(1);
  if (location.size() != 2 * kHalfDigits + 1 || location[kHalfDigits] != ':') return std::nullopt;
  const auto segment = hexHalf(location.substr(0, kHalfDigits));
  const auto offset = hexHalf(location.substr(kHalfDigits + 1));
  if (!segment || !offset) return std::nullopt;
  return Stopped{static_cast<uint8_t>(value), static_cast<Site>(*segment << 16 | *offset)};
}

std::optional<Stopped> parseStopMessage(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.remove_suffix(1);
  }
  if (!message.starts_with(kMessageStart)) return std::nullopt;
  message.remove_prefix(kMessageStart.size());
  const size_t middle = message.find(kMessageMiddle);
  if (middle == std::string_view::npos) return std::nullopt;
  return parseStop(message.substr(0, middle), message.substr(middle + kMessageMiddle.size()));
}

std::string explainStop(const Stopped& stop) {
  const SiteText* const text = siteText(stop.site);
  if (text == nullptr) return {};
  char message[kStopMessageLength];
  const uint32_t length = formatStopLine(stop, message);
  const std::string checked = fmt::format(fmt::runtime(text->checked), fmt::arg("line", "N"));
  std::string out =
      fmt::format("{}\nError {:03}: {}.\nChecked: {}", std::string_view(message, length),
                  stop.number, errorNumberText(stop.number), checked);
  // The allowed values matter to a check of a value, not to a failed read.
  if (stop.number == kRangeError || stop.number == kBadNumber) {
    out += fmt::format(", which must be {}", text->allowed);
  }
  const Advice advice = adviceFor(*text, stop.number);
  return out + fmt::format(".\nUsual causes: {}.\nTo mend: {}.\n", advice.causes, advice.mend);
}

std::optional<std::string> usualCauses(std::string_view message) {
  const std::optional<Stopped> stop = parseStopMessage(message);
  const SiteText* text = stop ? siteText(stop->site) : nullptr;
  if (text == nullptr) return std::nullopt;
  return adviceFor(*text, stop->number).causes;
}

}  // namespace pexolin
