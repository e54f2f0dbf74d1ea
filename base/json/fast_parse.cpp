#include "base/json/fast_parse.hpp"

#include <simdjson.h>

#include <cstdint>
#include <string>

#include "base/json/parse.hpp"

namespace brelm::json {
namespace {

// Fills `out` with the value of `element`, as the careful reader would make it; false for a value
// nested deeper than it allows.
bool convert(simdjson::dom::element element, std::size_t depth, nlohmann::json& out) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      simdjson::dom::array children;
      if (depth >= max_nesting_depth || element.get_array().get(children) != simdjson::SUCCESS) {
        return false;
      }
      out = nlohmann::json::array();
      for (const simdjson::dom::element child : children) {
        if (!convert(child, depth + 1, out.emplace_back())) return false;
      }
      return true;
    }
    case Type::OBJECT: {
      simdjson::dom::object members;
      if (depth >= max_nesting_depth || element.get_object().get(members) != simdjson::SUCCESS) {
        return false;
      }
      out = nlohmann::json::object();
      // Assigning over an earlier member of the same name keeps the last one.
      for (const simdjson::dom::key_value_pair member : members) {
        if (!convert(member.value, depth + 1, out[std::string(member.key)])) return false;
      }
      return true;
    }
    case Type::INT64: {
      // nlohmann reads an integer without a sign as unsigned; a negative one as signed.
      const std::int64_t number = element.get_int64().value_unsafe();
      if (number >= 0) {
        out = static_cast<std::uint64_t>(number);
      } else {
        out = number;
      }
      return true;
    }
    case Type::UINT64:
      out = element.get_uint64().value_unsafe();
      return true;
    case Type::DOUBLE:
      out = element.get_double().value_unsafe();
      return true;
    case Type::STRING:
      out = std::string(element.get_string().value_unsafe());
      return true;
    case Type::BOOL:
      out = element.get_bool().value_unsafe();
      return true;
    case Type::NULL_VALUE:
      out = nullptr;
      return true;
  }
  return false;
}

// simdjson reads -0 as the integer 0 and keeps no sign for it, where the careful reader makes a
// signed integer. A text that may hold one (a string may too) is left to the careful reader.
bool may_hold_negative_zero(std::string_view text) {
  for (auto at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
    const char next = at + 2 < text.size() ? text[at + 2] : '\0';
    if (next != '.' && next != 'e' && next != 'E') return true;
  }
  return false;
}

}  // namespace

std::optional<nlohmann::json> parse_valid_text(std::string_view text) {
  if (may_hold_negative_zero(text)) return std::nullopt;
  // One reader per thread, so that its buffers are made once and reused.
  thread_local simdjson::dom::parser parser;
  const auto document = parser.parse(text.data(), text.size());
  if (document.error() != simdjson::SUCCESS) return std::nullopt;
  nlohmann::json value;
  if (!convert(document.value_unsafe(), 0, value)) return std::nullopt;
  return value;
}

}  // namespace brelm::json
