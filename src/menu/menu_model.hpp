#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The records in which the page describes its menu bar and Dock menu (the `menus` and `dock`
// arguments of set_menu), and in which the program writes its own default menu bar. Texts hold
// exactly what was sent; the rules on them are set_menu's.
namespace brelm {

// A predefined item of the platform, by the name the page uses for it.
enum class NativeRole : std::uint8_t {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Zoom,
  Fullscreen,
  BringAllToFront,
  CloseWindow,
};

// The wire names, in the order of NativeRole.
inline constexpr std::array<std::string_view, 16> NATIVE_ROLE_NAMES = {
    "about",      "services", "hide", "hideOthers", "showAll",
    "undo",       "redo",     "cut",  "copy",       "paste",
    "selectAll",  "minimize", "zoom", "fullscreen", "bringAllToFront",
    "closeWindow"};

struct Entry {
  // A plain item: picking it reports `id`.
  struct Item {
    std::string id;
    std::string label;
    std::optional<std::string> accel;

    friend bool operator==(const Item&, const Item&) = default;
  };
  struct Separator {
    friend bool operator==(const Separator&, const Separator&) = default;
  };
  // A predefined item; without a label it shows the platform's standard title.
  struct Native {
    NativeRole role = NativeRole::About;
    std::optional<std::string> label;

    friend bool operator==(const Native&, const Native&) = default;
  };

  std::variant<Item, Separator, Native> value;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// One menu of the bar; `role` "window" or "help" makes it the Window or Help menu.
struct MenuGroup {
  std::string label;
  std::optional<std::string> role;
  std::vector<Entry> items;

  friend bool operator==(const MenuGroup&, const MenuGroup&) = default;
};

struct DockEntry {
  std::string id;
  std::string label;

  friend bool operator==(const DockEntry&, const DockEntry&) = default;
};

}  // namespace brelm
