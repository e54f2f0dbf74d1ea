#pragma once

#include <string>
#include <vector>

#include "platform/objc/runtime.hpp"
#include "shell/app.hpp"

namespace brelm {

// One item of the Dock menu, as the page gave it (already checked by set_menu).
struct DockItem {
  std::string id;
  std::string label;

  friend bool operator==(const DockItem&, const DockItem&) = default;
};

// Hands the Dock items to the main thread, where set_dock_entries replaces the whole Dock menu with
// them; on the main thread that happens before this returns. Fails with the shell's error when the
// hand-over fails; the items are then dropped and the Dock menu stays as it was.
shell::Result<void> post_dock_entries(const shell::App& app, std::vector<DockItem> items);

// Rebuilds DOCK_MENU, the main thread's Dock menu, from the items: an NSMenu with one item per
// entry, titled with its label as sent and tagged with its index, all pointing at one new
// BrelmDockMenuTarget. An empty list leaves no menu. Off the main thread it changes nothing.
void set_dock_entries(std::vector<DockItem> items);

// Adds applicationDockMenu: to the class of the shared application's delegate, so that the system
// gets DOCK_MENU's menu when it asks. Says on standard error when there is no delegate, or when its
// class has a Dock menu of its own, which then stays. Main thread.
void add_dock_menu_to_delegate();

}  // namespace brelm
