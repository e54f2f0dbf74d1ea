#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How values reach page scripts: the output is JSON and also a JavaScript expression that can be
// placed in a script as it is.
namespace brelm::json {

// A string literal: `"` and `\` escaped, control characters as \b \f \n \r \t or \u00xx, and
// U+2028 and U+2029 as \u2028 and \u2029 because older JavaScript ends a line at them. Malformed
// UTF-8 is written as U+FFFD, so the literal is always valid.
std::string to_json_string(std::string_view utf8);

// The value without spaces or line breaks, object members in the order the value holds them,
// strings written as to_json_string writes them, doubles as format_float writes them. A NaN or
// infinite double, which JSON cannot hold, is written as null.
std::string dump_compact(const nlohmann::json& value);

}  // namespace brelm::json
