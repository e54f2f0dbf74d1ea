#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace brelm::json {

// The value of a JSON text that simdjson reads without fault and that nests no deeper than
// max_nesting_depth, made as parse() makes it (an integer without a sign is unsigned, the last of
// repeated names stays); none for any other text, which only parse() can judge and word. simdjson
// takes the whole text in one pass several times faster than nlohmann's lexer, which builds each
// string a character at a time: for the largest set_menu, most of the time the program took.
std::optional<nlohmann::json> parse_valid_text(std::string_view text);

}  // namespace brelm::json
