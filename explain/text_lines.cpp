#include "explain/text_lines.h"

#include <algorithm>

#include "textio/number_reader.h"

namespace pexolin {

TextLines::TextLines(std::string bytes) : bytes_(std::move(bytes)) {
  starts_.push_back(0);
  // As an editor counts lines: a CR, a CR LF and a lone LF each end one,
  // though the reader's skipLine passes a lone LF.
  for (uint64_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == kCarriageReturn) {
      if (i + 1 < bytes_.size() && bytes_[i + 1] == kLineFeed) ++i;
      starts_.push_back(i + 1);
    } else if (bytes_[i] == kLineFeed) {
      starts_.push_back(i + 1);
    }
  }
}

TextPosition TextLines::at(uint64_t offset) const {
  offset = std::min<uint64_t>(offset, bytes_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<uint32_t>(after - starts_.begin());
  return TextPosition{line, static_cast<uint32_t>(offset - starts_[line - 1] + 1)};
}

uint64_t TextLines::start(uint32_t line) const {
  if (line == 0 || line > count()) return bytes_.size();
  return starts_[line - 1];
}

std::string_view TextLines::text(uint32_t line) const {
  if (line == 0 || line > count()) return {};
  uint64_t end = line < count() ? starts_[line] : bytes_.size();
  // Drop the line end: LF, CR LF or CR.
  if (end > starts_[line - 1] && bytes_[end - 1] == kLineFeed) --end;
  if (end > starts_[line - 1] && bytes_[end - 1] == kCarriageReturn) --end;
  return std::string_view(bytes_).substr(starts_[line - 1], end - starts_[line - 1]);
}

}  // namespace pexolin
