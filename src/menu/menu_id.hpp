#pragma once

#include <cstddef>
#include <string_view>

namespace brelm {

inline constexpr std::size_t MAX_MENU_ID_BYTES = 120;

// A menu item id has 1 to MAX_MENU_ID_BYTES bytes, each an ASCII letter or digit or one of
// - . / : _ (so bytes and characters count alike). Ids are compared case-sensitively.
bool is_valid_menu_id(std::string_view id);

}  // namespace brelm
