#include "host/option_table.h"

#include <algorithm>
#include <cstdio>

namespace pexolin {

std::string optionTag(const OptionSpelling& spelling) {
  std::string tag;
  if (spelling.shortName != 0) tag = std::string("-") + spelling.shortName + ", ";
  tag += std::string("--") + spelling.longName;
  if (spelling.takes == Takes::OptionalArgument) {
    tag += std::string("[=") + spelling.argument + "]";
  } else if (spelling.takes != Takes::Nothing) {
    tag += std::string(" ") + spelling.argument;
  }
  return tag;
}

std::string optionList(std::span<const OptionSpelling> spellings, bool alignLongNames) {
  constexpr size_t kHelpColumn = 25;
  std::string text;
  for (const OptionSpelling& spelling : spellings) {
    std::string tag =
        (alignLongNames && spelling.shortName == 0 ? "      " : "  ") + optionTag(spelling);
    tag.resize(std::max(tag.size() + 1, kHelpColumn), ' ');
    text += tag;
    for (const char c : spelling.help) {
      text += c;
      if (c == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

OptionReader::OptionReader(int argc, char** argv, std::span<const OptionSpelling> spellings,
                           const OptionErrors& errors)
    : argc_(argc), argv_(argv), errors_(errors) {
  for (size_t i = 0; i < spellings.size(); ++i) {
    const OptionSpelling& s = spellings[i];
    // A row without a short name gets a value past any byte.
    codes_.push_back(s.shortName != 0 ? s.shortName : 256 + static_cast<int>(i));
    const int kind = s.takes == Takes::Argument           ? required_argument
                     : s.takes == Takes::OptionalArgument ? optional_argument
                                                          : no_argument;
    longOptions_.push_back({s.longName, kind, nullptr, codes_.back()});
    if (s.shortName != 0) {
      shortOptions_ += s.shortName;
      if (kind != no_argument) shortOptions_ += kind == required_argument ? ":" : "::";
    }
  }
  longOptions_.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  optind = 0;  // 0, not 1: getopt_long then starts over, as every pass must
}

int OptionReader::next() {
  argument_ = nullptr;
  const int code = getopt_long(argc_, argv_, shortOptions_.c_str(), longOptions_.data(), nullptr);
  if (code == -1) return -1;
  if (const auto row = std::find(codes_.begin(), codes_.end(), code); row != codes_.end()) {
    argument_ = optarg;
    return static_cast<int>(row - codes_.begin());
  }
  // getopt has passed the word of a long option, and of a short one that
  // lacks its argument; an unknown short letter, which may stand amid a word
  // of letters, names itself in optopt. A long option that takes nothing but
  // was given a value leaves its row's value there.
  const std::string word = argv_[optind - 1];
  // BSD's getopt (mingw's) says ':' too for a long option given a value it
  // does not take: that is no missing argument.
  const bool valueGiven = word.starts_with("--") && word.find('=') != std::string::npos;
  if (code == ':' && !valueGiven) {
    error_ = errors_.missingArgument(word);
  } else if (optopt != 0 && optopt < 256 &&
             std::find(codes_.begin(), codes_.end(), optopt) == codes_.end()) {
    error_ = errors_.unknown(std::string("-") + static_cast<char>(optopt));
  } else {
    error_ = errors_.unknown(word);
  }
  return -1;
}

std::vector<std::string> OptionReader::operands() const { return {argv_ + optind, argv_ + argc_}; }

void reportUsageError(const char* program, const std::string& problem, const char* usage) {
  static_cast<void>(std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), usage));
}

}  // namespace pexolin
