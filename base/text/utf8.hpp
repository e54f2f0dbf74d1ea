#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brelm::text {

inline constexpr char32_t replacement_character = U'\uFFFD';

// Strict UTF-8 as Unicode defines it: overlong forms, surrogates (U+D800 to U+DFFF) and values
// above U+10FFFF are all rejected, as is a sequence cut short.
bool is_valid_utf8(std::string_view bytes);

// The number of Unicode scalar values (code points) in text already known to be valid UTF-8.
std::size_t count_scalar_values(std::string_view valid_utf8);

struct DecodedScalar {
  char32_t value;
  std::size_t length;  // bytes taken by the value in the text
};

// Decode the first or the last scalar value of non-empty text. The text is meant to be valid
// UTF-8; a malformed sequence still decodes, as U+FFFD one byte long, so that a caller handed bad
// bytes keeps making progress instead of reading past the end.
DecodedScalar decode_front(std::string_view utf8);
DecodedScalar decode_back(std::string_view utf8);

// Append the UTF-8 form of a scalar value. Writing back what decode_front gave turns malformed
// input into well-formed output.
void append_utf8(std::string& out, char32_t scalar_value);

// The bytes with each byte of a malformed sequence replaced by U+FFFD, for text that must be
// valid UTF-8 but quotes input that may not be.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace brelm::text
