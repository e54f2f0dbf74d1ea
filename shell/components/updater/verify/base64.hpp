#pragma once

#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// Strict standard Base64 (RFC 4648, section 4): the standard alphabet, padding required, and only
// the one canonical text for given bytes, so that a signature cannot be rewritten into another
// text that still decodes. The text is read left to right; the error's message names the first
// fault met:
//   "Invalid symbol {byte}, offset {offset}."  a byte outside the alphabet; a '=' where padding
//       cannot begin (the first or second place of a group); anything after padding has begun
//       that does not complete its group, named as the padding's first '='
//   "Invalid input length: {length}"           a lone symbol in the last group, which is no byte
//   "Invalid padding"                          padding missing or too short for the last group
//   "Invalid last symbol {byte}, offset {offset}."  the last symbol carries bits beyond the data
Result<std::string> decode_base64(std::string_view text);

}  // namespace brelm::shell::updater
