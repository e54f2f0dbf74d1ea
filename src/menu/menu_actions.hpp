#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/url/url.hpp"
#include "shell/handles.hpp"
#include "shell/menu.hpp"
#include "src/process/action_handler.hpp"

namespace brelm {

// The ids that act natively and never reach the page.
inline constexpr std::array<std::string_view, 8> BUILTIN_ACTION_IDS = {
    "quit", "back", "forward", "reload", "print", "zoom_in", "zoom_out", "actual_size"};

// Hands an id to the page's __brelmDesktopMenu hook, when the page has one.
std::string MENU_FORWARD_SCRIPT(std::string_view id);

// The one place that acts on a picked menu-bar or Dock item. `quit` quits with the page's consent;
// with a `main` window, `reload`, `back`, `print`, `forward`, `zoom_in`, `zoom_out` and
// `actual_size` act on it natively, `check_updates` starts a manual update check, and any other
// acceptable id goes to the page. Main thread.
void handle_menu_action(const shell::App& app, std::string_view id);

// The menu-event listener: every pick of a menu-bar item.
void forward_menu_event(const shell::App& app, const shell::MenuEvent& event);

// The ACTION_HANDLER callback: Dock picks, with its own copy of the application handle.
ActionHandler forward_action(shell::App app);

// What Reload loads: the page itself (reloaded) when it is on the home origin, else the home
// address (navigated to), as when the page cannot be read or the offline screen shows.
struct ReloadTarget {
  url::Url address;
  bool reload = false;
};
ReloadTarget reload_target(const shell::Result<url::Url>& current, const url::Url& home_address);

}  // namespace brelm
