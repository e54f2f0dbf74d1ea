#pragma once

#include <string>
#include <vector>

#include "shell/app.hpp"

namespace brelm {

// One item of the Dock menu, as the page gave it (already checked by set_menu).
struct DockItem {
  std::string id;
  std::string label;

  friend bool operator==(const DockItem&, const DockItem&) = default;
};

// Hands the Dock items to the main thread, where they replace the whole Dock menu; an empty list
// clears it. On the main thread the replacement happens before this returns.
shell::Result<void> post_dock_entries(const shell::App& app, std::vector<DockItem> items);

// The Dock items of the last post_dock_entries, for the main thread; none before the first.
const std::vector<DockItem>& current_dock_entries();

}  // namespace brelm
