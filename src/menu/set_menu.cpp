#include "src/menu/set_menu.hpp"

#include <utility>
#include <vector>

#include "src/dock/dock_menu.hpp"
#include "src/menu/decode.hpp"
#include "src/menu/menu_bar.hpp"
#include "src/process/updater_switch.hpp"

namespace brelm {

CommandResult set_menu(const shell::Invoke& call) {
  // Both arguments are read before anything is checked, so a `dock` that cannot be read is
  // reported even when `menus` breaks a rule.
  auto arguments = decode_set_menu_args(call);
  if (!arguments) return std::unexpected(arguments.error());
  std::vector<MenuGroup>& groups = arguments->menus;
  const std::vector<DockEntry>& dock_entries = arguments->dock;

  if (auto valid = validate_menu_groups(groups); !valid) return valid;
  // After the check, so a faulty update item is refused even though it would have gone.
  if (!updater_enabled()) {
    for (MenuGroup& group : groups) strip_update_items(group.items);
  }
  if (auto valid = validate_dock_entries(dock_entries); !valid) return valid;

  const shell::App& app = call.webview.app();
  if (auto installed = app.set_menu(build_menu_bar(app, groups)); !installed) {
    return std::unexpected(installed.error().message);
  }
  std::vector<DockItem> items;
  items.reserve(dock_entries.size());
  for (const DockEntry& entry : dock_entries) {
    items.push_back(DockItem{.id = entry.id, .label = entry.label});
  }
  if (auto posted = post_dock_entries(app, std::move(items)); !posted) {
    return std::unexpected(posted.error().message);
  }
  return {};
}

}  // namespace brelm
