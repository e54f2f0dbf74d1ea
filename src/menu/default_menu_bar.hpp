#pragma once

#include <string_view>
#include <vector>

#include "src/menu/menu_model.hpp"

namespace brelm {

// The menu bar that setup installs before the page can say anything: the application menu (named
// `app_name`, ending in "Quit <app_name>" on CmdOrCtrl+Q), Edit, View, Window and an empty Help.
// Quit is a plain item, so that it reaches the program's own quit rather than the platform's.
std::vector<MenuGroup> DEFAULT_MENU_BAR(std::string_view app_name);

}  // namespace brelm
