#pragma once

#include <simdjson.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace brelm::json {

// simdjson's reading of a JSON text, for a reader that walks it directly rather than making the
// nlohmann value first: for a large text, making that value takes several times as long as the
// reading. Only a text that parse() reads to the same value is read this way (see read()), so the
// two agree on every value, except that an object here keeps each member as written, in the
// text's order and repeats included, where parse()'s value keeps the last of each name in byte
// order of the names.
class Document {
 public:
  // None for a text that simdjson does not read without fault, that nests deeper than
  // max_nesting_depth, or that may hold a -0 (which simdjson reads as the unsigned 0, parse() as
  // a signed integer): parse() alone judges and words those.
  static std::optional<Document> read(std::string_view text);

  simdjson::dom::element root() const { return dom_.root(); }

 private:
  Document() = default;
  simdjson::dom::document dom_;
};

// The value parse() makes of the text that `element` was read from.
nlohmann::json value_of(simdjson::dom::element element);

}  // namespace brelm::json
