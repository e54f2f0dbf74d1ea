#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/error.hpp"

// The application menu bar as the shell understands it: a description that the program builds and
// hands to App::set_menu, and that each backend turns into its own native menus.
namespace brelm::shell {

class App;

// A keyboard shortcut of a plain menu item. `cmd` is the Command key on macOS and the Control key
// elsewhere; `cmd_or_ctrl` picks whichever of the two the platform's shortcuts use.
struct Accelerator {
  bool cmd = false;
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool cmd_or_ctrl = false;
  // An upper-case ASCII letter, an ASCII digit, one of , - = [ ], or '+' for the key written
  // "Plus".
  char key = 0;

  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads a shortcut written as modifiers and a key joined by "+", such as "CmdOrCtrl+Q" or
// "Shift+Alt+Plus". Modifiers are Cmd, Alt, Ctrl, Shift and CmdOrCtrl, written exactly so, in any
// order and number; the key is one letter (either case), one digit, one of , - = [ ], or "Plus" in
// any case. Anything else is an error.
Result<Accelerator> accelerator_parse(std::string_view text);

// The platform's own items, which do their work themselves; picking one reaches no listener.
enum class PredefinedItem {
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
  Maximize,
  Fullscreen,
  BringAllToFront,
  CloseWindow,
};

// What the About item shows, and nothing more.
struct AboutData {
  std::string name;
  std::string version;
  std::optional<std::string> copyright;

  friend bool operator==(const AboutData&, const AboutData&) = default;
};

// A plain item: picking it (by click or shortcut) reports `id` to the menu-event listeners.
struct MenuItem {
  std::string id;
  std::string title;
  bool enabled = true;
  std::optional<Accelerator> accelerator;

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuSeparator {
  friend bool operator==(const MenuSeparator&, const MenuSeparator&) = default;
};

// A predefined item; without a title it shows the platform's standard one (standard_title).
// `about` is read only for PredefinedItem::About.
struct PredefinedMenuItem {
  PredefinedItem item = PredefinedItem::About;
  std::optional<std::string> title;
  std::optional<AboutData> about;

  friend bool operator==(const PredefinedMenuItem&, const PredefinedMenuItem&) = default;
};

using MenuEntry = std::variant<MenuItem, MenuSeparator, PredefinedMenuItem>;

// One menu of the bar.
struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> items;

  friend bool operator==(const Submenu&, const Submenu&) = default;
};

struct MenuBar {
  std::vector<Submenu> menus;
  // The positions in `menus` of the application's Window and Help menus, if any. Making another
  // menu the Window (or Help) menu moves the role, so the last one made holds it.
  std::optional<std::size_t> window_menu;
  std::optional<std::size_t> help_menu;

  friend bool operator==(const MenuBar&, const MenuBar&) = default;
};

// The title a predefined item shows when it has none of its own, for the application `app_name`
// ("About Brelm", "Hide Brelm", "Hide Others", "Toggle Full Screen", ...).
std::string standard_title(PredefinedItem item, std::string_view app_name);

struct MenuEvent {
  std::string id;  // the id of the plain item that was picked
};
using MenuEventListener = std::function<void(const App& app, const MenuEvent& event)>;

}  // namespace brelm::shell
