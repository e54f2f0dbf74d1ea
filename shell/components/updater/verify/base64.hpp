#pragma once

#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// Strict standard Base64 (RFC 4648, section 4): the standard alphabet, padding required, and only
// the one canonical text for given bytes, so that a signature cannot be rewritten into another
// text that still decodes. The error's message names the first fault found:
//   "Invalid symbol {byte}, offset {offset}."  a byte outside the alphabet, or '=' before the end
//   "Invalid input length: {length}"           symbols that cannot make whole bytes
//   "Invalid padding"                          missing, short or surplus '=' at the end
//   "Invalid last symbol {byte}, offset {offset}."  the last symbol carries bits beyond the data
Result<std::string> decode_base64(std::string_view text);

}  // namespace brelm::shell::updater
