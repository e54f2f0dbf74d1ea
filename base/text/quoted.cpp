#include "base/text/quoted.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <iterator>

#include "base/text/utf8.hpp"

namespace brelm::text {
namespace {

// A character is escaped when a reader could not see it or could not tell it apart: controls,
// format characters, surrogates, private use, unassigned code points, the line and paragraph
// separators, every space separator but U+0020, and marks that extend the previous character
// (Grapheme_Extend) because they would combine with the opening quote or the character before.
// Everything else is a graphic character (letter, mark that stands alone, number, punctuation,
// symbol) or the ASCII space, and is shown as it is.
bool needs_escape(char32_t code_point) {
  const auto c = static_cast<UChar32>(code_point);
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return code_point != U' ';
    default:
      return false;
  }
}

void append_quoted_scalar(std::string& out, char32_t code_point) {
  switch (code_point) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\0':
      out += "\\0";
      return;
    default:
      break;
  }
  if (needs_escape(code_point)) {
    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
  } else {
    append_utf8(out, code_point);
  }
}

}  // namespace

std::string quoted(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  while (!utf8.empty()) {
    const auto decoded = decode_front(utf8);
    append_quoted_scalar(out, decoded.value);
    utf8.remove_prefix(decoded.length);
  }
  out += '"';
  return out;
}

}  // namespace brelm::text
