#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace brelm::json {

// How error messages name a value: "null", "boolean `true`", "integer `-3`",
// "floating point `2.5`", "string " and the quoted form of the text, "sequence" for an array and
// "map" for an object.
std::string describe(const nlohmann::json& value);

}  // namespace brelm::json
