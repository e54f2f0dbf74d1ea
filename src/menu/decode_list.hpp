#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/json/errors.hpp"

namespace brelm::menu_decoding {

template <class T>
using Decoded = std::expected<T, std::string>;

// A JSON array decoded element by element; the first element that fails ends it with that
// element's detail, which never says which element it was.
template <class T, class DecodeOne>
Decoded<std::vector<T>> decode_list(const nlohmann::json& value, DecodeOne decode_one) {
  if (!value.is_array()) return std::unexpected(json::invalid_type(value, "a sequence"));
  std::vector<T> list;
  list.reserve(value.size());
  for (const nlohmann::json& element : value) {
    Decoded<T> decoded = decode_one(element);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    list.push_back(std::move(*decoded));
  }
  return list;
}

}  // namespace brelm::menu_decoding
