/*
 * Implements the Window handle's operations by handing each to the Backend through
 * detail::on_main, or through detail::ask_main for those that return a bool. A Window holds only
 * its app and label. Each call captures the label by value in a lambda, and the backend acts on
 * the window with that label, so the handle carries no window state of its own.
 */
#include <string>

#include "shell/core/core.hpp"

namespace brelm::shell {

namespace {

// Binds a Backend member that takes only a label, so each void window action is one line; the
// label and member pointer are captured by value for the lambda.
Result<void> on_window(const App& app, const std::string& label,
                       Result<void> (Backend::*work)(const std::string&)) {
  return detail::on_main(app, [label, work](Backend& backend) { return (backend.*work)(label); });
}

Result<bool> ask_window(const App& app, const std::string& label,
                        Result<bool> (Backend::*question)(const std::string&) const) {
  return detail::ask_main<bool>(
      app, [label, question](Backend& backend) { return (backend.*question)(label); });
}

}  // namespace

WebView Window::webview() const {
  return WebView(app_, label_);
}

Result<void> Window::show() const {
  return on_window(app_, label_, &Backend::show);
}
Result<void> Window::hide() const {
  return on_window(app_, label_, &Backend::hide);
}
Result<void> Window::set_focus() const {
  return on_window(app_, label_, &Backend::set_focus);
}
Result<void> Window::unminimize() const {
  return on_window(app_, label_, &Backend::unminimize);
}

Result<void> Window::toggle_maximize() const {
  return on_window(app_, label_, &Backend::toggle_maximize);
}

Result<void> Window::start_dragging() const {
  return on_window(app_, label_, &Backend::start_dragging);
}

// Written out in full because set_fullscreen takes a second argument, which the member-pointer
// helper's signature cannot carry.
Result<void> Window::set_fullscreen(bool fullscreen) const {
  return detail::on_main(app_, [label = label_, fullscreen](Backend& backend) {
    return backend.set_fullscreen(label, fullscreen);
  });
}

Result<bool> Window::is_fullscreen() const {
  return ask_window(app_, label_, &Backend::is_fullscreen);
}

Result<bool> Window::is_visible() const {
  return ask_window(app_, label_, &Backend::is_visible);
}

// The badge belongs to the application; any window may set it.
Result<void> Window::set_badge_count(std::optional<std::int64_t> count) const {
  // Captures no label: the backend call takes only the count.
  return detail::on_main(app_,
                         [count](Backend& backend) { return backend.set_badge_count(count); });
}

}  // namespace brelm::shell
