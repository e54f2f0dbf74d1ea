#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

// The texts a typed read fails with. They reach web pages and are compared character for
// character, so their wording is fixed.
namespace brelm::json {

// "invalid type: <description of value>, expected <expected>"
std::string invalid_type(const nlohmann::json& value, std::string_view expected);
// The same for a description that does not come from a value, such as "map".
std::string invalid_type_text(std::string_view description, std::string_view expected);

// "invalid value: <description of value>, expected <expected>"
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
std::string invalid_value_text(std::string_view description, std::string_view expected);

// "invalid length <length>, expected <expected>"
std::string invalid_length(std::size_t length, std::string_view expected);

// "missing field `<field>`"
std::string missing_field(std::string_view field);

// "unknown variant `<variant>`, expected <names>" where the names read "one of `a`, `b`, `c`"
// (three or more), "`a` or `b`", "`a`", or "there are no variants".
std::string unknown_variant(std::string_view variant, std::span<const std::string_view> names);

}  // namespace brelm::json
