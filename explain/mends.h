// The mechanical mends of a file's bytes, the one place that makes them for
// pexolin-explain's advice, the page and Python: lone LFs made CR LF, and
// UTF-16 text (either byte order, with or without a byte-order mark) made
// single bytes with CR LF line ends, as the advised iconv and sed give.
#ifndef PEXOLIN_EXPLAIN_MENDS_H_
#define PEXOLIN_EXPLAIN_MENDS_H_

#include <optional>
#include <string>
#include <string_view>

namespace pexolin {

// How a file's first bytes say it is UTF-16: by a byte-order mark, or, with
// none, by where the zero bytes of ASCII text sit.
struct Utf16Form {
  bool bigEndian;
  bool marked;
};

// The form of UTF-16 text starting with `head`, or none where the first
// bytes are no UTF-16 text, or do not tell the byte order.
std::optional<Utf16Form> utf16Form(std::string_view head);

// `bytes` mended for the warning kind named `kind` ("lf-line-ends",
// "utf-16"), or none where that kind has no mechanical mend or (UTF-16) the
// byte order cannot be told from the bytes.
std::optional<std::string> mendedBytes(std::string_view bytes, std::string_view kind);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_MENDS_H_
