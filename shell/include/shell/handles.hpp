#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/url/url.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/menu.hpp"

namespace brelm::shell {

namespace detail {
class Core;
}

class Window;
class WebView;

// Cheap, copyable handles. A handle names its window by label and finds it again on every call, so
// it never dangles: a call on a window that no longer exists answers an error. Every call may be
// made from any thread: on the main thread it runs at once; from another thread window and web-view
// work is posted to the main thread and answers success once posted (queries wait for the answer).
//
// The handle that AppBuilder::build returns owns the application. Every handle the shell hands to
// a callback, hook or component is a non-owning one, so a hook that keeps a copy (the shell keeps
// the hook) makes no ownership cycle; once the owner is gone such a handle answers "the application
// has ended". Copies keep the kind of the handle they copy.
class App {
 public:
  explicit App(std::shared_ptr<detail::Core> core);

  // A copy that does not keep the application alive.
  App non_owning() const;

  // The compiled-in context; stays readable through every handle, even after the application ended.
  const Context& context() const;
  std::optional<Window> window(std::string_view label) const;

  bool is_main_thread() const;
  // Runs `work` at once on the main thread, else posts it there. Fails when the work cannot be
  // handed over (the application has ended); the work is then dropped unrun.
  Result<void> run_on_main(std::function<void()> work) const;

  // Asks the run loop to end; the process then exits with `code` after the exit steps.
  void exit(int code) const;
  // Runs the exit steps (the new program finds what they save), starts the program's executable
  // again by its path alone, with none of this launch's arguments, and once the new program runs
  // ends the run loop as exit() does (the run-event callback sees the exit request, with the code
  // 2147483647); the process then ends with code 0. Waits for the new program: call it off the
  // main thread. When the new program cannot start, answers why, and this program runs on as
  // before (its exit steps run again when it ends).
  Result<void> restart() const;
  // The program's executable as it was named when the program started.
  Result<std::filesystem::path> executable() const;

  // The data and configuration folders: the user's data and configuration homes joined with the
  // bundle identifier.
  Result<std::filesystem::path> data_dir() const;
  Result<std::filesystem::path> config_dir() const;

  // Makes `bar` the application's menu bar (in every window, present and future) and gives back
  // the bar it replaced, none before the first. A failure keeps the installed bar. From another
  // thread it waits for the main thread.
  Result<std::optional<MenuBar>> set_menu(MenuBar bar) const;
  // Adds a listener that hears every pick of a plain menu item, after those added before it.
  void on_menu_event(MenuEventListener listener) const;
  // Tells the system that the Dock menu which the application's delegate answers has changed, so
  // that a dock which keeps a copy of it asks again. Main thread only.
  void dock_menu_changed() const;

  // The shell's portable part, for the shell's own components; null once the application ended.
  std::shared_ptr<detail::Core> core() const { return core_.lock(); }

 private:
  friend class detail::Core;
  App(std::weak_ptr<detail::Core> core, std::shared_ptr<const Context> context)
      : core_(std::move(core)), context_(std::move(context)) {}

  std::shared_ptr<detail::Core> owner_;  // set only in the owning handle
  std::weak_ptr<detail::Core> core_;
  std::shared_ptr<const Context> context_;
};

class Window {
 public:
  Window(App app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  const App& app() const { return app_; }
  WebView webview() const;

  Result<void> show() const;
  Result<void> hide() const;
  Result<void> set_focus() const;
  Result<void> unminimize() const;
  Result<void> set_fullscreen(bool fullscreen) const;
  Result<bool> is_fullscreen() const;
  Result<bool> is_visible() const;
  Result<void> toggle_maximize() const;
  Result<void> start_dragging() const;
  // The application's Dock badge: a count above zero shows it, none removes it.
  Result<void> set_badge_count(std::optional<std::int64_t> count) const;

 private:
  App app_;
  std::string label_;
};

class WebView {
 public:
  WebView(App app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  const App& app() const { return app_; }
  Window window() const { return Window(app_, label_); }

  // Posts a script to the page; never gives the script's value.
  Result<void> eval(std::string script) const;
  Result<void> navigate(const url::Url& address) const;
  Result<void> reload() const;
  Result<void> set_zoom(double factor) const;
  // Opens the system's print dialog for the page; answers once the request is handed over.
  Result<void> print() const;
  Result<url::Url> url() const;

 private:
  App app_;
  std::string label_;
};

}  // namespace brelm::shell
