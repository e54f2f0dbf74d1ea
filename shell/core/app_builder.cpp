/*
 * Collects an application's registrations in AppBuilder and turns them into an App. build hands
 * them to a new detail::Core, builds its components and wraps the core in an App. run_until_exit
 * and run then drive the core's loop.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "shell/app.hpp"
#include "shell/core/core.hpp"

namespace brelm::shell {

AppBuilder& AppBuilder::add_component(Component component) {
  // A component replaces any earlier one of the same name, so adding one twice keeps only the
  // last, placed at the end.
  std::erase_if(components_,
                [&](const Component& earlier) { return earlier.name == component.name; });
  components_.push_back(std::move(component));
  return *this;
}

AppBuilder& AppBuilder::on_command(CommandHandler handler) {
  // Command and setup handlers keep only the last one set, while window-event listeners
  // accumulate.
  command_handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowEventListener listener) {
  window_listeners_.push_back(std::move(listener));
  return *this;
}

Result<App> AppBuilder::build(Context context, std::unique_ptr<Backend> backend) {
  if (!backend) return fail("the application needs a backend");
  auto core =
      std::make_shared<detail::Core>(std::move(context), std::move(backend),
                                     detail::Registrations{.components = components_,
                                                           .command_handler = command_handler_,
                                                           .setup = setup_,
                                                           .window_listeners = window_listeners_});
  // If any component fails to build, its error is returned and the core is dropped without ever
  // becoming an App.
  if (auto built = core->build_components(); !built) return std::unexpected(built.error());
  return App(std::move(core));
}

int run_until_exit(const App& app, RunEventCallback on_event) {
  auto core = app.core();
  if (!core) return EXIT_FAILURE;
  return core->run(std::move(on_event));
}

void run(const App& app, RunEventCallback on_event) {
  std::exit(run_until_exit(app, std::move(on_event)));
}

}  // namespace brelm::shell
