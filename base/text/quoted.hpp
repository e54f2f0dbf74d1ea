#pragma once

#include <string>
#include <string_view>

namespace brelm::text {

// The form in which messages show a text: between double quotes, with `"` and `\` preceded by a
// backslash; tab, carriage return, line feed and NUL as \t, \r, \n and \0; every other character
// that would be invisible or would merge with its neighbour as \u{hex} (lower-case, no leading
// zeros), for example U+0007 as \u{7} and U+0301 as \u{301}; all else, accented and non-Latin
// letters and emoji included, unchanged. Malformed UTF-8 shows as U+FFFD.
std::string quoted(std::string_view utf8);

}  // namespace brelm::text
