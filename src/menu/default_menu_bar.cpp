/*
 * Builds the program's own default menu bar from three helpers that wrap an id, a label and a
 * shortcut, a native role, or a separator into an Entry. Every plain item here uses an id that
 * handle_menu_action acts on itself, so none of these picks reaches the page.
 */
#include "src/menu/default_menu_bar.hpp"

#include <fmt/format.h>

#include <string>

namespace brelm {

namespace {

// The shortcut is always set on this path. Each one used below keeps the form
// is_allowed_accelerator accepts, though nothing here checks it.
Entry item(std::string id, std::string label, std::string accel) {
  return Entry{
      Entry::Item{.id = std::move(id), .label = std::move(label), .accel = std::move(accel)}};
}

// The label is left empty, so build_menu_bar passes no title and the platform's own title shows.
Entry native(NativeRole role) {
  return Entry{Entry::Native{.role = role, .label = std::nullopt}};
}

Entry separator() {
  return Entry{Entry::Separator{}};
}

}  // namespace

// The application menu's name and its Quit label both come from app_name: "Notes" gives "Quit
// Notes". Window and Help carry the roles that build_menu_bar turns into window_menu 3 and
// help_menu 4.
std::vector<MenuGroup> DEFAULT_MENU_BAR(std::string_view app_name) {
  using enum NativeRole;
  return {
      MenuGroup{.label = std::string(app_name),
                .role = std::nullopt,
                .items = {native(About), separator(), native(Services), separator(), native(Hide),
                          native(HideOthers), native(ShowAll), separator(),
                          item("quit", fmt::format("Quit {}", app_name), "CmdOrCtrl+Q")}},
      MenuGroup{.label = "Edit",
                .role = std::nullopt,
                .items = {native(Undo), native(Redo), separator(), native(Cut), native(Copy),
                          native(Paste), native(SelectAll)}},
      MenuGroup{
          .label = "View",
          .role = std::nullopt,
          .items = {item("back", "Back", "CmdOrCtrl+["), item("forward", "Forward", "CmdOrCtrl+]"),
                    item("reload", "Reload", "CmdOrCtrl+R"), separator(),
                    item("actual_size", "Actual Size", "CmdOrCtrl+0"),
                    item("zoom_in", "Zoom In", "CmdOrCtrl+="),
                    item("zoom_out", "Zoom Out", "CmdOrCtrl+-"), separator(), native(Fullscreen)}},
      MenuGroup{.label = "Window",
                .role = "window",
                .items = {native(Minimize), native(Zoom), separator(), native(BringAllToFront)}},
      MenuGroup{.label = "Help", .role = "help", .items = {}},
  };
}

}  // namespace brelm
