#pragma once

#include "shell/invoke.hpp"
#include "src/menu/menu_rules.hpp"
#include "src/page/page_commands.hpp"

namespace brelm {

// The page command that replaces the menu bar and the Dock menu: reads `menus` and `dock`, checks
// them (stopping at the first rule broken), drops the update-check items while updates are off,
// installs the new bar and hands the Dock items over. A call refused before the install changes
// nothing.
CommandResult set_menu(const shell::Invoke& call);

}  // namespace brelm
