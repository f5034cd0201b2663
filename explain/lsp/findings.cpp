/*
 * Turns an explanation and its warnings into the JSON that an LSP client takes. Places arrive
 * either as byte offsets or as lines and columns from 1; the helpers bring both to byte offsets,
 * and the index turns those into the client's positions. The three public functions build on these
 * helpers and keep no state between calls. The index must be over the very bytes that were
 * explained, since the explanation's offsets are used on it unchanged.
 */
#include "explain/lsp/findings.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "explain/site_texts.h"
#include "host/check_sites.h"

namespace pexolin::lsp {
namespace {

using nlohmann::json;

// The numbers are LSP's own for a diagnostic's severity.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr char kSource[] = "pexolin";
constexpr char kEndMark = '\x1A';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The editor decides the line ends it writes; no text edit can change them.
constexpr char kLineEndSettings[] =
    " In the editor, set the line ends to CR LF and save: in Vim or Neovim :set "
    "fileformat=dos, in VS Code \"CRLF\" in the status bar, in Emacs C-x RET f dos, in "
    "Helix :line-ending crlf.";

json positionJson(Position p) { return {{"line", p.line}, {"character", p.character}}; }

// Both are byte offsets into the index's text, with `to` exclusive.
json rangeJson(const TextIndex& index, size_t from, size_t to) {
  return {{"start", positionJson(index.at(from))}, {"end", positionJson(index.at(to))}};
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and pass for blanks. Control bytes do count as blanks.
bool isBlank(char c) { return static_cast<uint8_t>(c) <= ' '; }

// The line (from 0) of an editor's line (from 1).
uint32_t lineOf(TextPosition p) { return p.line == 0 ? 0 : p.line - 1; }

// The byte offset of an editor's line and column (both from 1).
size_t offsetOf(const TextIndex& index, TextPosition p) {
  const uint32_t line = lineOf(p);
  // Column 0 counts as 1, or the offset would fall before the line; a column past the end is held
  // to the end. For a line over bytes 10 to 15, column 3 gives 12 and column 9 gives 15, not 18.
  return std::min(index.lineStart(line) + std::max<uint32_t>(p.column, 1) - 1, index.lineEnd(line));
}

// The token that starts at `p`, or its whole line where none does.
json rangeAt(const TextIndex& index, TextPosition p, bool wholeLine = false) {
  const size_t from = offsetOf(index, p);
  const size_t lineEnd = index.lineEnd(lineOf(p));
  size_t to = from;
  while (to < lineEnd && !isBlank(index.text()[to])) ++to;
  // No token starts on a blank or at the line's end. In "12 34", column 4 gives the range of "34",
  // while column 3 is the blank and gives the whole line.
  if (to == from || wholeLine) return rangeJson(index, index.lineStart(lineOf(p)), lineEnd);
  return rangeJson(index, from, to);
}

json stopRange(const StopFacts& stop, const TextIndex& index) {
  // A token with a length has its exact bytes known; otherwise the range is found by scanning the
  // text from the stop's position.
  if (stop.token && stop.token->length != 0) {
    return rangeJson(index, stop.token->offset, stop.token->offset + stop.token->length);
  }
  return rangeAt(index, stop.position);
}

json warningRange(const Warning& w, const TextIndex& index) {
  // A warning about no particular place gets an empty range at the very start of the document.
  if (!w.place) return rangeJson(index, 0, 0);
  return rangeAt(index, *w.place, w.kind == WarningKind::LfLineEnds);
}

std::string warningMessage(const Warning& w) {
  return w.kind == WarningKind::LfLineEnds ? w.message + kLineEndSettings : w.message;
}

std::string stopMessage(const StopFacts& stop) {
  return stop.words.empty() ? stop.message : stop.message + " " + stop.words;
}

std::string numberWords(const Explanation& x, const NumberRead& n) {
  // A field without a check, or a check without a text, leaves nothing to say but the bare value.
  const CheckSite* check = valueCheckOf(Reading::Load, n.field);
  const SiteText* text = check != nullptr ? siteText(check->site) : nullptr;
  if (text == nullptr) return fmt::format("{}", n.value);
  std::string words =
      fmt::format("{}: {}, allowed {}", checkedWords(*text, n.line), n.value, text->allowed);
  // No break after a match: every charge recorded for the number's line gets its own paragraph.
  for (const ChargedLine& c : x.charges) {
    if (c.index != n.line) continue;
    words += c.selected
                 ? fmt::format("\n\nPair {}-{} selected: charged {}", c.from, c.to, c.charge)
                 : fmt::format("\n\nPair {}-{} not selected: charged {}", c.from, c.to, c.charge);
  }
  return words;
}

// An empty `text` deletes the range.
json textEdit(const TextIndex& index, size_t from, size_t to, const std::string& text) {
  return {{"range", rangeJson(index, from, to)}, {"newText", text}};
}

// `edits` must be a JSON array of text edits, as it becomes the list of changes under `uri`.
json quickFix(const std::string& title, const json& diagnostic, const std::string& uri,
              json edits) {
  return {{"title", title},
          {"kind", "quickfix"},
          {"diagnostics", json::array({diagnostic})},
          {"isPreferred", true},
          {"edit", {{"changes", {{uri, std::move(edits)}}}}}};
}

// Shared by diagnostics and codeActions, so a quick fix names its warning with the same range,
// code and message as were published; only a cause's related information is left out there.
json diagnosticOf(const Warning& w, const TextIndex& index) {
  return {{"range", warningRange(w, index)},
          {"severity", kWarning},
          {"code", kindName(w.kind)},
          {"source", kSource},
          {"message", warningMessage(w)}};
}

}  // namespace

json diagnostics(const Explanation& x, const std::vector<Warning>& warnings, const TextIndex& index,
                 const std::string& uri) {
  json out = json::array();
  // Built before the causes, which point to its range, but put into the list after them.
  std::optional<json> stop;
  if (x.stop) {
    // The code is a string padded to three digits: stop 7 becomes "007".
    stop = {{"range", stopRange(*x.stop, index)},
            {"severity", kError},
            {"code", fmt::format("{:03}", x.stop->stop.number)},
            {"source", kSource},
            {"message", stopMessage(*x.stop)}};
  }
  bool caused = false;
  for (const Warning& w : warnings) {
    // The last loop tests the exact opposite, so each warning is listed once. A cause without a
    // stop to point to goes there, as a plain warning.
    if (!w.cause || !stop) continue;
    caused = true;
    json d = diagnosticOf(w, index);
    d["relatedInformation"] =
        json::array({{{"location", {{"uri", uri}, {"range", (*stop)["range"]}}},
                      {"message", x.stop->message}}});
    out.push_back(std::move(d));
  }
  if (stop) {
    // A cause says the mend itself; else the stop's usual causes do.
    if (!caused && x.stop->text != nullptr) {
      std::optional<std::string_view> token;
      if (x.stop->token) token = x.stop->token->token;
      // The advice goes into this diagnostic only; a hover on the first line shows the stop's
      // message without it.
      const Advice advice = adviceFor(*x.stop->text, x.stop->stop.number, token);
      (*stop)["message"] =
          fmt::format("{}\nUsual causes: {}.\nTo mend: {}.", (*stop)["message"].get<std::string>(),
                      advice.causes, advice.mend);
    }
    out.push_back(*stop);
  }
  // Where pexolin would stop next, once the stop is mended.
  for (const OtherFault& fault : x.otherFaults) {
    const NumberRead& n = fault.token;
    out.push_back({{"range", n.length != 0 ? rangeJson(index, n.offset, n.offset + n.length)
                                           : rangeAt(index, n.position)},
                   {"severity", kError},
                   {"source", kSource},
                   {"message", "Further on, pexolin would stop here too: " + fault.words}});
  }
  for (const Warning& w : warnings) {
    if (!w.cause || !stop) out.push_back(diagnosticOf(w, index));
  }
  return out;
}

std::optional<json> hover(const Explanation& x, const TextIndex& index, Position p) {
  const size_t at = index.offsetOf(p);
  std::string words;
  for (const NumberRead& n : x.numbers) {
    // The end is exclusive: a number at offset 3 with length 2 is hit at 3 and 4, not at 5.
    // Numbers from other readings are passed over, as numberWords looks up the checks of Load.
    if (n.reading == Reading::Load && n.length != 0 && n.offset <= at && at < n.offset + n.length) {
      words = numberWords(x, n);
      break;
    }
  }
  // The first line tells the outcome wherever the pointer is on it; a number's own words come
  // before it, parted by a blank line.
  if (p.line == 0) {
    const std::string outcome =
        x.stop ? stopMessage(*x.stop) : fmt::format("pexolin's answer: {}", x.answer());
    words = words.empty() ? outcome : words + "\n\n" + outcome;
  }
  if (words.empty()) return std::nullopt;
  return json{{"contents", {{"kind", "plaintext"}, {"value", words}}}};
}

json codeActions(const std::vector<Warning>& warnings, const TextIndex& index,
                 const std::string& uri, uint32_t from, uint32_t to) {
  json out = json::array();
  const std::string_view text = index.text();
  for (const Warning& w : warnings) {
    // Both ends are included, and `from` and `to` count from 0 while the place counts from 1. A
    // warning without a place gets no fix.
    if (!w.place || lineOf(*w.place) < from || lineOf(*w.place) > to) continue;
    const json diagnostic = diagnosticOf(w, index);
    if (w.kind == WarningKind::EndMark) {
      // Every mark on the line: any one of them ends the file there.
      const uint32_t line = lineOf(*w.place);
      json edits = json::array();
      for (size_t i = index.lineStart(line); i < index.lineEnd(line); ++i) {
        // One edit per mark, each with offsets in the unchanged text: marks at 3 and 5 give the
        // ranges 3 to 4 and 5 to 6, with no shift for the first removal.
        if (text[i] == kEndMark) edits.push_back(textEdit(index, i, i + 1, ""));
      }
      if (!edits.empty()) {
        out.push_back(quickFix("Remove the Ctrl-Z (end mark)", diagnostic, uri, std::move(edits)));
      }
    } else if (w.kind == WarningKind::ByteOrderMark && text.starts_with(kByteOrderMark)) {
      // Reached only when the text does begin with the mark, so the three bytes deleted are never
      // data.
      out.push_back(quickFix("Remove the byte-order mark", diagnostic, uri,
                             json::array({textEdit(index, 0, kByteOrderMark.size(), "")})));
    }
  }
  return out;
}

}  // namespace pexolin::lsp
