#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "src/menu/menu_model.hpp"

// The rules that a page's menu bar and Dock menu must keep before set_menu applies them.
namespace brelm {

inline constexpr std::size_t MAX_MENUS = 10;
inline constexpr std::size_t MAX_MENU_ITEMS = 80;   // entries of one group, of every kind
inline constexpr std::size_t MAX_LABEL_CHARS = 80;  // Unicode scalar values, as sent
inline constexpr std::size_t MAX_DOCK_ITEMS = 10;

// The id of the item that asks for an update check; meaningless while updates are off.
inline constexpr std::string_view CHECK_UPDATES_ID = "check_updates";

// Not blank once Unicode white space is trimmed from both ends, and at most MAX_LABEL_CHARS
// characters as sent. The menu shows the label as sent, spaces included.
bool is_valid_label(std::string_view label);

// Modifiers Cmd, Alt, Ctrl, Shift or CmdOrCtrl (exactly so, any number, repeats allowed), each
// followed by "+", then the key: one ASCII letter or digit, one of , - = [ ], or "Plus" in any
// case.
bool is_allowed_accelerator(std::string_view accel);

// The first rule the groups break, as the text the page receives; the groups are checked in order,
// each one in full before the next.
std::expected<void, std::string> validate_menu_groups(const std::vector<MenuGroup>& groups);

// The same for the Dock entries.
std::expected<void, std::string> validate_dock_entries(const std::vector<DockEntry>& entries);

// Removes every plain item whose id is CHECK_UPDATES_ID, keeping the order of the rest.
void strip_update_items(std::vector<Entry>& items);

}  // namespace brelm
