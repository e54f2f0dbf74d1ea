#include "base/json/document.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "base/json/parse.hpp"

namespace brelm::json {
namespace {

// A text may hold -0 wherever "-0" stands outside a fraction or an exponent; a string may hold
// that too, and is not told apart, which only costs such a text the quick reading.
bool may_hold_negative_zero(std::string_view text) {
  for (auto at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
    const char next = at + 2 < text.size() ? text[at + 2] : '\0';
    if (next != '.' && next != 'e' && next != 'E') return true;
  }
  return false;
}

// One reader per thread, so that its buffers are made once and reused; it refuses containers
// nested deeper than parse() allows. None when it could not be set up.
simdjson::dom::parser* reader() {
  thread_local simdjson::dom::parser parser;
  thread_local const bool ready = parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY,
                                                  max_nesting_depth) == simdjson::SUCCESS;
  return ready ? &parser : nullptr;
}

void fill(simdjson::dom::element element, nlohmann::json& out) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      out = nlohmann::json::array();
      const simdjson::dom::array children = element.get_array().value_unsafe();
      for (const simdjson::dom::element child : children) fill(child, out.emplace_back());
      return;
    }
    case Type::OBJECT: {
      out = nlohmann::json::object();
      const simdjson::dom::object members = element.get_object().value_unsafe();
      // Assigning over an earlier member of the same name keeps the last one.
      for (const simdjson::dom::key_value_pair member : members) {
        fill(member.value, out[std::string(member.key)]);
      }
      return;
    }
    case Type::INT64: {
      // nlohmann reads an integer without a sign as unsigned; a negative one as signed.
      const std::int64_t number = element.get_int64().value_unsafe();
      if (number >= 0) {
        out = static_cast<std::uint64_t>(number);
      } else {
        out = number;
      }
      return;
    }
    case Type::UINT64:
      out = element.get_uint64().value_unsafe();
      return;
    case Type::DOUBLE:
      out = element.get_double().value_unsafe();
      return;
    case Type::STRING:
      out = std::string(element.get_string().value_unsafe());
      return;
    case Type::BOOL:
      out = element.get_bool().value_unsafe();
      return;
    case Type::NULL_VALUE:
      out = nullptr;
      return;
  }
}

}  // namespace

std::optional<Document> Document::read(std::string_view text) {
  simdjson::dom::parser* parser = reader();
  if (parser == nullptr || may_hold_negative_zero(text)) return std::nullopt;
  Document document;
  if (parser->parse_into_document(document.dom_, text.data(), text.size()).error() !=
      simdjson::SUCCESS) {
    return std::nullopt;
  }
  return document;
}

nlohmann::json value_of(simdjson::dom::element element) {
  nlohmann::json value;
  fill(element, value);
  return value;
}

}  // namespace brelm::json
