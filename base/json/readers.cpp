/*
 * Performs typed reads over parsed nlohmann values, each failing with the fixed texts of
 * errors.hpp. The optional forms take a pointer, such as member() returns. That way a missing
 * member and a JSON null both read as nullopt before the typed read runs.
 */
#include "base/json/readers.hpp"

#include <limits>
#include <utility>

#include "base/json/errors.hpp"

namespace brelm::json {
namespace {

constexpr std::string_view expected_string = "a string";
constexpr std::string_view expected_i64 = "i64";

bool is_absent(const nlohmann::json* value) {
  return value == nullptr || value->is_null();
}

}  // namespace

const nlohmann::json* member(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  // The pointer refers into `value`, so it is usable only while that value lives unchanged.
  return found == value.end() ? nullptr : &*found;
}

std::expected<std::string, std::string> read_string(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, expected_string));
  return value.get<std::string>();
}

std::expected<std::optional<std::string>, std::string> read_optional_string(
    const nlohmann::json* value) {
  if (is_absent(value)) return std::nullopt;
  auto text = read_string(*value);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::move(*text);
}

std::expected<std::int64_t, std::string> read_i64(const nlohmann::json& value) {
  // Unsigned integers must be checked against the signed maximum: 9223372036854775807 converts,
  // while 9223372036854775808 is an invalid value rather than an invalid type.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid_value(value, expected_i64));
    }
    return static_cast<std::int64_t>(number);
  }
  // Only a signed integer gets here, since the unsigned kind has already returned. A double, a
  // string or any other kind falls through to invalid type.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::unexpected(invalid_type(value, expected_i64));
}

std::expected<std::optional<std::int64_t>, std::string> read_optional_i64(
    const nlohmann::json* value) {
  if (is_absent(value)) return std::nullopt;
  const auto number = read_i64(*value);
  // The error text is passed on unchanged, so an optional read words its failures exactly as
  // read_i64 does.
  if (!number) return std::unexpected(number.error());
  return *number;
}

}  // namespace brelm::json
