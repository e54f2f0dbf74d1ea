/*
 * Reads the text through Document and converts its root into the value parse() would make.
 */
#include "base/json/fast_parse.hpp"

#include "base/json/document.hpp"

namespace brelm::json {

std::optional<nlohmann::json> parse_valid_text(std::string_view text) {
  const auto document = Document::read(text);
  if (!document) return std::nullopt;
  return value_of(document->root());
}

}  // namespace brelm::json
