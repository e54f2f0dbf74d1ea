/*
 * Turns a parsed JSON value into the short phrase that error messages use for it. A scalar carries
 * its value in backticks, with doubles laid out by format_float and strings quoted by
 * text::quoted. Containers and byte arrays are named only by their kind.
 */
#include "base/json/describe.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "base/json/float_format.hpp"
#include "base/text/quoted.hpp"

namespace brelm::json {

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      // Signed and unsigned integers read alike, so an unsigned 5 and a signed 5 are both "integer
      // `5`".
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Type::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Type::number_float:
      return fmt::format("floating point `{}`", format_float(value.get<double>()));
    case Type::string:
      return "string " + text::quoted(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  // Only a failed parse makes a discarded value, and parse() reports those as errors instead.
  return "discarded value";
}

}  // namespace brelm::json
