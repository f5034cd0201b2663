/*
 * Turns a stop into its one-line message and back. Formatting splits the 32-bit site into two
 * 16-bit halves of four hex digits each; parsing cuts the message at the same fixed words, hands
 * both pieces to parseStop and joins the halves again. Both directions share the message
 * constants, so changing one alters what is written and what is accepted together.
 */
#include "host/stop.h"

#include <charconv>

namespace pexolin {
namespace {

constexpr std::string_view kMessageStart = "Runtime error ";
constexpr std::string_view kMessageMiddle = " at ";
constexpr size_t kHalfDigits = 4;  // each half of "SSSS:OOOO"

void putHex4(uint16_t value, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Fills from the last digit backwards, as the low four bits come off first: 0x000C gives "000C",
  // leading zeros included.
  for (int i = 3; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

std::optional<uint32_t> hexHalf(std::string_view digits) {
  uint32_t value = 0;
  // from_chars would also take a shorter number, so the length is checked apart: "1" is refused,
  // "0001" is not.
  if (digits.size() != kHalfDigits) return std::nullopt;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars succeeds on a valid prefix; for "000G" it stops at the G, and only the end pointer
  // shows that.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

void raiseStop(uint8_t number, Site site) { throw Stopped{number, site}; }

void formatLocation(Site site, char* out) {
  const auto location = static_cast<uint32_t>(site);
  putHex4(static_cast<uint16_t>(location >> 16), out);
  out[kHalfDigits] = ':';
  putHex4(static_cast<uint16_t>(location & 0xFFFF), out + kHalfDigits + 1);
}

uint32_t formatStopMessage(const Stopped& stop, char* out) {
  uint32_t n = 0;
  for (const char c : kMessageStart) out[n++] = c;
  // Fixed width keeps the length constant: 21 gives '0', '2', '1'.
  out[n++] = static_cast<char>('0' + stop.number / 100);
  out[n++] = static_cast<char>('0' + stop.number / 10 % 10);
  out[n++] = static_cast<char>('0' + stop.number % 10);
  for (const char c : kMessageMiddle) out[n++] = c;
  formatLocation(stop.site, out + n);
  n += kLocationLength;
  out[n++] = '.';
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

std::optional<Stopped> parseStop(std::string_view number, std::string_view location) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 1 ||
      value > 255) {
    return std::nullopt;
  }
  if (location.ends_with('.')) location.remove_suffix(1);
  if (location.size() != kLocationLength || location[kHalfDigits] != ':') return std::nullopt;
  const auto segment = hexHalf(location.substr(0, kHalfDigits));
  const auto offset = hexHalf(location.substr(kHalfDigits + 1));
  if (!segment || !offset) return std::nullopt;
  // "0001" and "000C" join to 0x0001000C, the inverse of the split in formatLocation.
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

}  // namespace pexolin
