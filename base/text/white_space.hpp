#pragma once

#include <string_view>

namespace brelm::text {

// Unicode's White_Space property: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. Zero width space (U+200B) and the byte order
// mark (U+FEFF) are not white space.
bool is_white_space(char32_t code_point);

// The text without the white space at either end; the result views the same bytes.
std::string_view trim_white_space(std::string_view utf8);

// True when the text is empty or holds only white space.
bool is_blank(std::string_view utf8);

}  // namespace brelm::text
