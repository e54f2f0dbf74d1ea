#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace brelm::json {

// Containers may nest this deep and no deeper; code that walks values recursively relies on it.
inline constexpr std::size_t max_nesting_depth = 128;

// Parse one JSON text (RFC 8259, no comments, nothing but white space after the value). A number
// written without fraction or exponent that fits a signed or unsigned 64-bit integer becomes an
// integer, any other number a double. Objects hold their members in byte order of the names and
// keep the last value of a repeated name. Never throws: a bad text gives a one-line message.
std::expected<nlohmann::json, std::string> parse(std::string_view text);

}  // namespace brelm::json
