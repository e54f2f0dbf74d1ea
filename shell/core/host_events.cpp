/*
 * Forwards the backend's run events to the program's callback. Each window event goes first to
 * every component's window hook, in registration order, then to every registered window listener,
 * all with a Window handle for the label.
 */
#include <string>

#include "shell/core/core.hpp"

namespace brelm::shell::detail {

void Core::run_event(const RunEvent& event) {
  report(event);
}

void Core::window_event(const std::string& label, const WindowEvent& event) {
  const Window window(app(), label);
  for (const Component& component : registrations_.components) {
    if (component.on_window_event) component.on_window_event(window, event);
  }
  for (const WindowEventListener& listener : registrations_.window_listeners) {
    listener(window, event);
  }
}

}  // namespace brelm::shell::detail
