/*
 * Puts the program together in a fixed order. The context is built first. Its configuration then
 * sets the update switch. Only after that is the builder made, because make_app_builder reads the
 * switch. The backend factory sees the finished context before both the context and the backend
 * are moved into the application.
 */
#include "src/app/run.hpp"

#include <utility>

#include "shell/components/opener.hpp"
#include "shell/components/updater/component.hpp"
#include "shell/components/window_state.hpp"
#include "src/app/command_dispatcher.hpp"
#include "src/app/context_thread.hpp"
#include "src/app/run_events.hpp"
#include "src/app/setup.hpp"
#include "src/process/fatal.hpp"
#include "src/process/updater_switch.hpp"

namespace brelm {

inline constexpr std::string_view WINDOW_STATE_FILE = ".window-state.json";

shell::AppBuilder make_app_builder() {
  shell::AppBuilder builder;
  // Reads the switch that run sets just before calling this; calling it earlier would use the
  // switch's previous value.
  if (updater_enabled()) builder.add_component(shell::updater_component());
  builder.add_component(shell::opener_component());
  builder.add_component(shell::window_state_component(
      {.file_name = std::string(WINDOW_STATE_FILE), .flags = shell::StateFlags::All}));
  builder.on_command(dispatch_command).setup(setup).on_window_event(handle_window_event);
  return builder;
}

void run(const BackendFactory& make_backend) {
  config::AppContext context = build_context_on_thread(shell::EmbeddedAssets{});
  set_updater_enabled(updater_configured(context.config));
  shell::AppBuilder builder = make_app_builder();
  auto backend = make_backend(context);
  auto app = builder.build(std::move(context), std::move(backend));
  // A failed build ends the program with the shell's message, so shell::run only ever receives a
  // built application.
  if (!app) stop_at_once("error while starting Brelm", app.error().message);
  shell::run(*app, handle_run_event);
}

}  // namespace brelm
