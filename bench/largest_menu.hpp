#pragma once

// The largest set_menu the page may send: 10 menus of 80 items, 10 Dock entries, every label 80
// characters (half of them two bytes long), every id 120 bytes, a shortcut on every item.

#include <fmt/format.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "src/menu/menu_id.hpp"
#include "src/menu/menu_model.hpp"
#include "src/menu/menu_rules.hpp"

namespace brelm::bench {

inline std::string label_of(std::size_t number, std::string_view prefix = "Item") {
  std::string label = fmt::format("{} {:04} ", prefix, number);
  while (label.size() < 40) label += 'x';
  for (std::size_t i = 0; i < MAX_LABEL_CHARS - 40; ++i) label += "\u00e9";
  return label;
}

inline std::string id_of(std::size_t number) {
  std::string id = fmt::format("menu.item.{:04}/", number);
  id.resize(MAX_MENU_ID_BYTES, '_');
  return id;
}

inline std::string accel_of(std::size_t number) {
  return fmt::format("CmdOrCtrl+Shift+{}", static_cast<char>('A' + number % 26));
}

// `item_prefix` starts every item's label, so that two bars can differ in every label.
inline std::vector<MenuGroup> largest_menu_groups(std::string_view item_prefix = "Item") {
  std::vector<MenuGroup> groups;
  for (std::size_t menu = 0; menu < MAX_MENUS; ++menu) {
    MenuGroup group{.label = label_of(menu, "Menu"), .role = std::nullopt, .items = {}};
    for (std::size_t item = 0; item < MAX_MENU_ITEMS; ++item) {
      const std::size_t number = menu * MAX_MENU_ITEMS + item;
      group.items.push_back(Entry{Entry::Item{
          .id = id_of(number), .label = label_of(number, item_prefix), .accel = accel_of(number)}});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

inline nlohmann::json largest_set_menu_arguments() {
  nlohmann::json menus = nlohmann::json::array();
  for (const MenuGroup& group : largest_menu_groups()) {
    nlohmann::json items = nlohmann::json::array();
    for (const Entry& entry : group.items) {
      const auto& item = std::get<Entry::Item>(entry.value);
      items.push_back(
          {{"kind", "item"}, {"id", item.id}, {"label", item.label}, {"accel", *item.accel}});
    }
    menus.push_back({{"label", group.label}, {"items", std::move(items)}});
  }
  nlohmann::json dock = nlohmann::json::array();
  for (std::size_t i = 0; i < MAX_DOCK_ITEMS; ++i) {
    dock.push_back({{"id", id_of(i)}, {"label", label_of(i)}});
  }
  return {{"menus", std::move(menus)}, {"dock", std::move(dock)}};
}

}  // namespace brelm::bench
