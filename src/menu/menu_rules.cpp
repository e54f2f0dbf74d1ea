/*
 * Validates a page's menu bar and Dock entries and returns only the first broken rule, as a
 * message. Groups are checked in order: label, role and item count, then every entry. Dock entries
 * are checked for count, then each id and label. Shortcuts are split at each '+' into modifiers
 * and a final key. strip_update_items removes the update-check item and is separate from
 * validation.
 */
#include "src/menu/menu_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "base/text/white_space.hpp"
#include "src/menu/menu_id.hpp"

namespace brelm {

namespace {

bool is_modifier(std::string_view part) {
  return part == "Cmd" || part == "Alt" || part == "Ctrl" || part == "Shift" || part == "CmdOrCtrl";
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text is compared against the lowercase pattern with only the sent side lowered.
// ranges::equal also requires equal length, so "plu" and "pluss" are refused.
bool is_plus_key(std::string_view part) {
  return std::ranges::equal(part, std::string_view("plus"),
                            [](char sent, char key) { return ascii_lower(sent) == key; });
}

// A key is either "plus" in any case or exactly one byte from the listed set. "F5" and "Space"
// fail on length.
bool is_key(std::string_view part) {
  if (is_plus_key(part)) return true;
  if (part.size() != 1) return false;
  const char key = part[0];
  return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
         std::string_view(",-=[]").contains(key);
}

std::expected<void, std::string> refuse(std::string text) {
  return std::unexpected(std::move(text));
}

// Separators always pass. An item is checked for id, then label, then shortcut, so an item with
// both a bad id and a bad label reports only the id. A native item is checked only when it has a
// label.
std::expected<void, std::string> validate_entry(const Entry& entry) {
  if (const auto* item = std::get_if<Entry::Item>(&entry.value)) {
    if (!is_valid_menu_id(item->id)) {
      return refuse(fmt::format("menu item id {} is not allowed", text::quoted(item->id)));
    }
    if (!is_valid_label(item->label)) {
      return refuse(fmt::format("menu item {} has an empty or long label", item->id));
    }
    if (item->accel && !is_allowed_accelerator(*item->accel)) {
      return refuse(fmt::format("shortcut {} is not allowed", text::quoted(*item->accel)));
    }
  } else if (const auto* native = std::get_if<Entry::Native>(&entry.value)) {
    if (native->label && !is_valid_label(*native->label)) {
      return refuse("a Mac menu item has an empty or long label");
    }
  }
  return {};
}

// Rule order is label, role, item count, then entries. A group of 81 items fails on its count
// before any entry is looked at.
std::expected<void, std::string> validate_group(const MenuGroup& group) {
  if (!is_valid_label(group.label)) return refuse("a menu name is empty or too long");
  if (group.role && *group.role != "window" && *group.role != "help") {
    return refuse(fmt::format("unknown menu role {}", *group.role));
  }
  if (group.items.size() > MAX_MENU_ITEMS) {
    return refuse(fmt::format("menu {} has too many items", group.label));
  }
  for (const Entry& entry : group.items) {
    if (auto valid = validate_entry(entry); !valid) return valid;
  }
  return {};
}

}  // namespace

// Counts Unicode scalar values, not bytes: 80 two-byte characters (160 bytes) still pass.
bool is_valid_label(std::string_view label) {
  return !text::is_blank(label) && text::count_scalar_values(label) <= MAX_LABEL_CHARS;
}

// Each turn of the loop cuts off one modifier and its '+', and whatever follows the last '+' must
// be a key. "CmdOrCtrl+Shift+Plus" passes. "Cmd++" fails because the second part is empty and is
// not a modifier. A text with no '+' must be a bare key.
bool is_allowed_accelerator(std::string_view accel) {
  for (auto plus = accel.find('+'); plus != std::string_view::npos; plus = accel.find('+')) {
    if (!is_modifier(accel.substr(0, plus))) return false;
    accel.remove_prefix(plus + 1);
  }
  return is_key(accel);
}

// An empty bar is refused, as is one with more than MAX_MENUS (10) groups.
std::expected<void, std::string> validate_menu_groups(const std::vector<MenuGroup>& groups) {
  if (groups.empty() || groups.size() > MAX_MENUS) {
    return refuse(fmt::format("a menu bar needs 1 to {} menus", MAX_MENUS));
  }
  for (const MenuGroup& group : groups) {
    if (auto valid = validate_group(group); !valid) return valid;
  }
  return {};
}

// Unlike the bar, an empty Dock list is allowed. A bad id and a bad label give the same message,
// which quotes the id.
std::expected<void, std::string> validate_dock_entries(const std::vector<DockEntry>& entries) {
  if (entries.size() > MAX_DOCK_ITEMS) return refuse("the Dock menu has too many items");
  for (const DockEntry& entry : entries) {
    if (!is_valid_menu_id(entry.id) || !is_valid_label(entry.label)) {
      return refuse(fmt::format("Dock menu item {} is not allowed", text::quoted(entry.id)));
    }
  }
  return {};
}

// Only Item entries can match. Separators that stood around a removed item are left in place.
void strip_update_items(std::vector<Entry>& items) {
  std::erase_if(items, [](const Entry& entry) {
    const auto* item = std::get_if<Entry::Item>(&entry.value);
    return item != nullptr && item->id == CHECK_UPDATES_ID;
  });
}

}  // namespace brelm
