#pragma once

#include <span>

#include "shell/app.hpp"
#include "shell/menu.hpp"
#include "src/menu/menu_model.hpp"

namespace brelm {

// What the About item shows: the product name, the version (major.minor.patch with its
// pre-release and build parts) and the copyright when the configuration has one.
shell::AboutData about_data(const shell::Context& context);

// The shell's menu bar for `groups`, as they are: one menu per group, in order. A group whose role
// is exactly "window" or "help" becomes the Window or Help menu (the last such group wins). Item
// shortcuts that do not parse are left out silently; the item stays. Nothing is validated here and
// nothing can fail: the shell makes the native menus when the bar is installed.
shell::MenuBar build_menu_bar(std::span<const MenuGroup> groups, const shell::AboutData& about);

// The same with the About data of the application's own configuration.
shell::MenuBar build_menu_bar(const shell::App& app, std::span<const MenuGroup> groups);

}  // namespace brelm
