/*
 * Checks a menu item id byte by byte against a fixed ASCII set, so any byte of a multibyte UTF-8
 * character makes the id fail.
 */
#include "src/menu/menu_id.hpp"

#include <algorithm>

namespace brelm {

namespace {

bool is_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == ':' || c == '_';
}

}  // namespace

bool is_valid_menu_id(std::string_view id) {
  return !id.empty() && id.size() <= MAX_MENU_ID_BYTES && std::ranges::all_of(id, is_id_byte);
}

}  // namespace brelm
