#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Typed reads of parsed values. Each fails with the texts of base/json/errors.hpp.
namespace brelm::json {

// The member of that name, or nullptr when the value is not an object or has no such member.
const nlohmann::json* member(const nlohmann::json& value, std::string_view name);

// A JSON string; anything else is "invalid type: ..., expected a string".
std::expected<std::string, std::string> read_string(const nlohmann::json& value);
// Absent (nullptr) or null reads as nullopt.
std::expected<std::optional<std::string>, std::string> read_optional_string(
    const nlohmann::json* value);

// A JSON integer within the signed 64-bit range. A larger integer is "invalid value: integer
// `N`, expected i64"; any other value, a double included, is "invalid type: ..., expected i64".
std::expected<std::int64_t, std::string> read_i64(const nlohmann::json& value);
// Absent (nullptr) or null reads as nullopt.
std::expected<std::optional<std::int64_t>, std::string> read_optional_i64(
    const nlohmann::json* value);

}  // namespace brelm::json
