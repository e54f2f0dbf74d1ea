/*
 * Builds the fixed error texts of typed reads. Each value-taking form describes the value and
 * delegates to its _text twin, so the two word a message the same way. unknown_variant words its
 * list of allowed names through expected_names.
 */
#include "base/json/errors.hpp"

#include <fmt/format.h>

#include "base/json/describe.hpp"

namespace brelm::json {
namespace {

// With three or more names, they are joined with "`, `" inside outer backticks. For a, b and c
// that gives "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0:
      // An empty name list still yields a readable sentence after "expected".
      return "there are no variants";
    case 1:
      return fmt::format("`{}`", names[0]);
    case 2:
      return fmt::format("`{}` or `{}`", names[0], names[1]);
    default:
      return fmt::format("one of `{}`", fmt::join(names, "`, `"));
  }
}

}  // namespace

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return invalid_type_text(describe(value), expected);
}

std::string invalid_type_text(std::string_view description, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", description, expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
  return invalid_value_text(describe(value), expected);
}

std::string invalid_value_text(std::string_view description, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", description, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view field) {
  return fmt::format("missing field `{}`", field);
}

std::string unknown_variant(std::string_view variant, std::span<const std::string_view> names) {
  return fmt::format("unknown variant `{}`, expected {}", variant, expected_names(names));
}

}  // namespace brelm::json
