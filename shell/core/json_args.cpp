/*
 * Holds a call's JSON arguments in one of two forms: a parsed simdjson document shared by pointer,
 * or an nlohmann value. parse tries the document reader first and falls back to the general
 * parser. member and value convert from the document form on demand.
 */
#include <utility>

#include "base/json/document.hpp"
#include "base/json/parse.hpp"
#include "base/json/readers.hpp"
#include "shell/invoke.hpp"

namespace brelm::shell {

JsonArgs::JsonArgs(nlohmann::json value) : form_(std::move(value)) {}

JsonArgs::JsonArgs(std::shared_ptr<const json::Document> document) : form_(std::move(document)) {}

std::expected<JsonArgs, std::string> JsonArgs::parse(std::string_view text) {
  // Only when the document reader cannot read the text does the general parser run, so its error
  // is the one the caller sees.
  if (auto document = json::Document::read(text)) {
    return JsonArgs(std::make_shared<const json::Document>(*std::move(document)));
  }
  auto value = json::parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return JsonArgs(*std::move(value));
}

std::optional<nlohmann::json> JsonArgs::member(std::string_view name) const {
  if (const auto* value = std::get_if<nlohmann::json>(&form_)) {
    const nlohmann::json* found = json::member(*value, name);
    return found != nullptr ? std::optional(*found) : std::nullopt;
  }
  simdjson::dom::object members;
  // A root that is not an object has no members, so every lookup answers empty.
  if (document()->root().get_object().get(members) != simdjson::SUCCESS) return std::nullopt;
  std::optional<simdjson::dom::element> found;
  for (const simdjson::dom::key_value_pair member : members) {
    // The loop does not stop at the first match, so with duplicate keys the last one wins:
    // {"a":1,"a":2} gives 2.
    if (member.key == name) found = member.value;
  }
  return found ? std::optional(json::value_of(*found)) : std::nullopt;
}

nlohmann::json JsonArgs::value() const {
  if (const auto* value = std::get_if<nlohmann::json>(&form_)) return *value;
  return json::value_of(document()->root());
}

const json::Document* JsonArgs::document() const {
  const auto* document = std::get_if<std::shared_ptr<const json::Document>>(&form_);
  // Null when the value is held in nlohmann form; member only calls this after that form was ruled
  // out.
  return document != nullptr ? document->get() : nullptr;
}

}  // namespace brelm::shell
