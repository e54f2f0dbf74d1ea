/*
 * Routes a picked menu id to its action. quit goes to request_quit; the navigation, print and zoom
 * ids act on the main window's web view; check_updates starts an update check; any other valid id
 * is handed to the page as a script. handle_menu_action is the single entry point, and
 * forward_menu_event and forward_action wrap it for the menu-event listener and for Dock picks.
 */
#include "src/menu/menu_actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/json/write.hpp"
#include "src/config/app_config.hpp"
#include "src/menu/menu_id.hpp"
#include "src/menu/quit_action.hpp"
#include "src/menu/zoom_action.hpp"
#include "src/navigation/offline_screen.hpp"
#include "src/process/home.hpp"
#include "src/updates/update_check.hpp"

namespace brelm {

namespace {

// Reads UTC wall-clock time for request_quit's repeat check. A reading before the epoch converts
// to 0.
std::uint64_t wall_clock_ms() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  return milliseconds_since_epoch(now);
}

// Without a home address nothing happens. Otherwise reload_target chooses between reloading the
// current page in place and loading the home address.
void reload(const shell::Window& window) {
  const url::Url* home_address = home();
  if (home_address == nullptr) return;
  ReloadTarget target = reload_target(window.webview().url(), *home_address);
  spawn_load_thread(window, std::move(target.address), target.reload);
}

void print(const shell::WebView& webview) {
  if (auto printed = webview.print(); !printed) {
    fmt::print(stderr, "Print could not open: {}\n", printed.error().message);
  }
}

bool is_builtin_action(std::string_view id) {
  return std::ranges::find(BUILTIN_ACTION_IDS, id) != BUILTIN_ACTION_IDS.end();
}

// Invalid and built-in ids are dropped before any script is built. The results of show, set_focus
// and eval are ignored.
void forward_to_page(const shell::Window& window, std::string_view id) {
  if (!is_valid_menu_id(id) || is_builtin_action(id)) return;
  (void)window.show();
  (void)window.set_focus();
  (void)window.webview().eval(MENU_FORWARD_SCRIPT(id));
}

}  // namespace

// The id is passed through json::to_json_string and becomes the single argument of the hook call.
std::string MENU_FORWARD_SCRIPT(std::string_view id) {
  return fmt::format(
      "typeof window.__brelmDesktopMenu === 'function' && window.__brelmDesktopMenu({})",
      json::to_json_string(id));
}

// Origins are compared, not whole addresses, so another page on the home origin is reloaded as it
// is. A current URL that could not be read is treated like a foreign origin, and the home address
// is returned.
ReloadTarget reload_target(const shell::Result<url::Url>& current, const url::Url& home_address) {
  if (current && current->origin() == home_address.origin()) {
    return {.address = *current, .reload = true};
  }
  return {.address = home_address, .reload = false};
}

// quit is handled before the window lookup, so it works even with no main window. Every other id
// needs the main window and is ignored silently without one.
void handle_menu_action(const shell::App& app, std::string_view id) {
  if (id == "quit") return request_quit(app, wall_clock_ms());
  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  if (!window) return;
  const shell::WebView webview = window->webview();
  if (id == "reload") {
    reload(*window);
  } else if (id == "back") {
    (void)webview.eval("history.back()");
  } else if (id == "print") {
    print(webview);
  } else if (id == "forward") {
    (void)webview.eval("history.forward()");
  } else if (id == "zoom_in") {
    apply_zoom(webview, ZoomStep::In);
  } else if (id == "zoom_out") {
    apply_zoom(webview, ZoomStep::Out);
  } else if (id == "actual_size") {
    apply_zoom(webview, ZoomStep::ActualSize);
  } else if (id == "check_updates") {
    spawn_update_check(app, true);
  } else {
    forward_to_page(*window, id);
  }
}

void forward_menu_event(const shell::App& app, const shell::MenuEvent& event) {
  handle_menu_action(app, event.id);
}

ActionHandler forward_action(shell::App app) {
  return [app = std::move(app)](const std::string& id) { handle_menu_action(app, id); };
}

}  // namespace brelm
