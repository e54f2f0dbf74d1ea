#include "src/dock/dock_entries.hpp"

#include <utility>

namespace brelm {

namespace {

// The Dock menu itself is an AppKit menu, built by the Dock code from these entries whenever the
// system asks for it; so what set_menu hands over is kept here, on the main thread that owns it.
std::vector<DockItem>& dock_slot() {
  thread_local std::vector<DockItem> items;
  return items;
}

}  // namespace

shell::Result<void> post_dock_entries(const shell::App& app, std::vector<DockItem> items) {
  app.run_on_main([items = std::move(items)]() mutable { dock_slot() = std::move(items); });
  return {};
}

const std::vector<DockItem>& current_dock_entries() {
  return dock_slot();
}

}  // namespace brelm
