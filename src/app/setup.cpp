/*
 * Runs the one-time start-up. The home address is fixed first, because the start page, the `main`
 * window and the held deep links all depend on it. A missing configuration value or entry stops
 * the program. Failures to build the window or to install the menu are returned to the shell
 * instead. Held deep links are opened only after `main` has been built, so they have a window to
 * load into.
 */
#include "src/app/setup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "platform/posix/main_thread.hpp"
#include "src/app/run_events.hpp"
#include "src/config/app_config.hpp"
#include "src/dock/dock_menu.hpp"
#include "src/menu/default_menu_bar.hpp"
#include "src/menu/menu_actions.hpp"
#include "src/menu/menu_bar.hpp"
#include "src/navigation/last_page.hpp"
#include "src/navigation/link_policy.hpp"
#include "src/navigation/offline_screen.hpp"
#include "src/page/page_scripts.hpp"
#include "src/process/fatal.hpp"
#include "src/process/home.hpp"
#include "src/updates/update_check.hpp"

namespace brelm {

namespace {

// Stops the program when frontend_dist is absent. Otherwise it stores the address with set_home
// and returns a reference to that stored copy, which lives beyond this call.
const url::Url& fix_home(const config::AppConfig& config) {
  if (!config.build.frontend_dist) {
    stop_at_once(
        fmt::format("The configuration of {} must set build.devUrl and "
                    "build.frontendDist to web addresses",
                    config.product_name));
  }
  set_home(*config.build.frontend_dist);
  return *home();
}

// The lookup matches entries on their label; a configuration without a `main` entry stops the
// program.
const shell::WindowConfig& main_window_entry(const config::AppConfig& config) {
  const auto entry =
      std::ranges::find(config.windows, config::MAIN_WINDOW_LABEL, &shell::WindowConfig::label);
  if (entry == config.windows.end()) {
    stop_at_once(
        fmt::format("The configuration of {} must define the main window", config.product_name));
  }
  return *entry;
}

}  // namespace

shell::Result<void> setup(const shell::App& app) {
  const config::AppContext& context = app.context();
  const url::Url& home_address = fix_home(context.config);
  const url::Url first_page = start_page(app, home_address);

  // Copied, so setting the start page below leaves the configuration's own entry unchanged.
  shell::WindowConfig window_config = main_window_entry(context.config);
  window_config.url = first_page;
  auto builder = shell::WindowBuilder::from_config(app, std::move(window_config));
  if (!builder) return std::unexpected(builder.error());

  // The hooks capture the app by copy rather than holding a reference to setup's parameter.
  builder->add_init_script(shell_object_script(context.package_info.version))
      .add_init_script(std::string(LINK_SCRIPT()))
      .on_navigation([app](const url::Url& address) { return allow_navigation(app, address); })
      .on_new_window([app](const url::Url& address) { return handle_new_window(app, address); })
      .on_download(allow_all_downloads)
      .on_page_load(handle_page_load)
      .add_init_script(std::string(CONTEXT_MENU_SCRIPT()));
  auto window = builder->build();
  if (!window) return std::unexpected(window.error());

  spawn_startup_probe(*window, first_page);

  const auto default_groups = DEFAULT_MENU_BAR(context.package_info.name);
  // The default bar is installed before the menu listener is connected below.
  if (auto installed = app.set_menu(build_menu_bar(app, default_groups)); !installed) {
    return std::unexpected(installed.error());
  }
  app.on_menu_event(forward_menu_event);
  // The action handler and the Dock menu are connected only on the process's main thread; on any
  // other thread both are skipped.
  if (platform::is_process_main_thread()) {
    set_action_handler(forward_action(app));
    add_dock_menu_to_delegate();
  }

  open_held_deep_links(app);
  spawn_update_check(app, false);
  return {};
}

}  // namespace brelm
