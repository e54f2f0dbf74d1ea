/*
 * Tests code points against the fixed White_Space set and trims that set from both ends of UTF-8
 * text, decoding one scalar value at a time from the front and then from the back.
 */
#include "base/text/white_space.hpp"

#include "base/text/utf8.hpp"

namespace brelm::text {

bool is_white_space(char32_t code_point) {
  switch (code_point) {
    case U'\u0009':
    case U'\u000A':
    case U'\u000B':
    case U'\u000C':
    case U'\u000D':
    case U'\u0020':
    case U'\u0085':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      return true;
    default:
      // U+2000 to U+200A form one range and are checked here rather than case by case.
      return code_point >= U'\u2000' && code_point <= U'\u200A';
  }
}

std::string_view trim_white_space(std::string_view utf8) {
  while (!utf8.empty()) {
    const auto first = decode_front(utf8);
    // A malformed byte decodes as U+FFFD, which is not white space, so trimming stops there.
    if (!is_white_space(first.value)) break;
    utf8.remove_prefix(first.length);
  }
  while (!utf8.empty()) {
    const auto last = decode_back(utf8);
    if (!is_white_space(last.value)) break;
    utf8.remove_suffix(last.length);
  }
  return utf8;
}

bool is_blank(std::string_view utf8) {
  return trim_white_space(utf8).empty();
}

}  // namespace brelm::text
