/*
 * Serializes nlohmann values to compact JSON that can also sit in a script unchanged. append_value
 * walks the value recursively and appends to one output string. Every string and object key goes
 * through append_string_literal, which decodes the UTF-8 one code point at a time and encodes it
 * again with escapes where needed.
 */
#include "base/json/write.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/json/float_format.hpp"
#include "base/text/utf8.hpp"

namespace brelm::json {
namespace {

void append_string_literal(std::string& out, std::string_view utf8) {
  out += '"';
  while (!utf8.empty()) {
    // length is the number of bytes the code point took, so the view always moves forward and the
    // loop ends.
    const auto [code_point, length] = text::decode_front(utf8);
    utf8.remove_prefix(length);
    switch (code_point) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\b':
        out += "\\b";
        break;
      case U'\f':
        out += "\\f";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\u2028':
        out += "\\u2028";
        break;
      case U'\u2029':
        out += "\\u2029";
        break;
      default:
        if (code_point < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}",
                         static_cast<std::uint32_t>(code_point));
        } else {
          text::append_utf8(out, code_point);
        }
    }
  }
  out += '"';
}

// Recursion is bounded: parse() refuses values nested deeper than max_nesting_depth.
void append_value(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    // A discarded value has no JSON form, so it is written as null, just like a JSON null.
    case Type::null:
    case Type::discarded:
      out += "null";
      return;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      fmt::format_to(std::back_inserter(out), "{}", value.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      fmt::format_to(std::back_inserter(out), "{}", value.get<std::uint64_t>());
      return;
    case Type::number_float: {
      const auto number = value.get<double>();
      // format_float would write "NaN" or "inf" for these, which JSON cannot read, so a non-finite
      // double becomes null instead.
      out += std::isfinite(number) ? format_float(number) : "null";
      return;
    }
    case Type::string:
      append_string_literal(out, value.get_ref<const std::string&>());
      return;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        // A comma goes before every element but the first, so an empty array is "[]".
        if (!first) out += ',';
        first = false;
        append_value(out, element);
      }
      out += ']';
      return;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      // Members go out in nlohmann's iteration order, which for its default object type is sorted
      // by key.
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        // Keys are escaped exactly like string values.
        append_string_literal(out, it.key());
        out += ':';
        append_value(out, it.value());
      }
      out += '}';
      return;
    }
    case Type::binary:
      // Never produced by parse(); nlohmann's own form for it is plain JSON.
      out += value.dump();
      return;
  }
}

}  // namespace

std::string to_json_string(std::string_view utf8) {
  std::string out;
  append_string_literal(out, utf8);
  return out;
}

// Output is built in one string by appending, without nlohmann's own dump for any kind except
// binary.
std::string dump_compact(const nlohmann::json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace brelm::json
