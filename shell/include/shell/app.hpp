#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/backend.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/events.hpp"
#include "shell/handles.hpp"
#include "shell/invoke.hpp"

namespace brelm::shell {

// Answers true when it took the call (and answers it, now or later); false leaves the shell to
// reject it with "Command {} not found".
using CommandHandler = std::function<bool(Invoke call)>;
using SetupStep = std::function<Result<void>(const App& app)>;
using WindowEventListener = std::function<void(const Window& window, const WindowEvent& event)>;
using RunEventCallback = std::function<void(const App& app, const RunEvent& event)>;

// A part of the shell that the program switches on by name. Adding one removes any earlier
// component of the same name.
struct Component {
  std::string name;
  std::function<Result<void>(const App& app)> on_build;  // when the application is built
  std::function<void(const Window& window)> on_window_created;
  std::function<void(const App& app)> on_exit;  // during the exit steps, in registration order
  // Every window event, before the program's window-event listeners see it.
  std::function<void(const Window& window, const WindowEvent& event)> on_window_event;
};

class AppBuilder {
 public:
  AppBuilder& add_component(Component component);
  AppBuilder& on_command(CommandHandler handler);
  AppBuilder& setup(SetupStep step);
  AppBuilder& on_window_event(WindowEventListener listener);

  const std::vector<Component>& components() const { return components_; }

  // Builds the components (in registration order) and the application on `backend`.
  Result<App> build(Context context, std::unique_ptr<Backend> backend);

 private:
  std::vector<Component> components_;
  CommandHandler command_handler_;
  SetupStep setup_;
  std::vector<WindowEventListener> window_listeners_;
};

// Runs the event loop on the calling (main) thread until an exit is requested, and returns the
// requested exit code. When the loop is ready it runs the setup step once (a failure stops the
// program with "Failed to setup app: " and the error), then reports RunReady to `on_event`.
int run_until_exit(const App& app, RunEventCallback on_event);

// run_until_exit, then ends the process with the exit code.
[[noreturn]] void run(const App& app, RunEventCallback on_event);

// Builds a window and its web view from a window configuration. The shell's own page scripts
// (the page bridge) run first in every page; the scripts added here follow, in order, in the top
// frame only.
class WindowBuilder {
 public:
  using NavigationHook = std::function<bool(const url::Url& address)>;
  using NewWindowHook = std::function<NewWindowResponse(const url::Url& address)>;
  using DownloadHook = std::function<bool(const WebView& webview, DownloadEvent& event)>;
  using PageLoadHook = std::function<void(const WebView& webview, const PageLoadEvent& event)>;

  static Result<WindowBuilder> from_config(const App& app, WindowConfig config);

  WindowBuilder& add_init_script(std::string script);
  WindowBuilder& on_navigation(NavigationHook hook);
  WindowBuilder& on_new_window(NewWindowHook hook);
  WindowBuilder& on_download(DownloadHook hook);
  WindowBuilder& on_page_load(PageLoadHook hook);

  Result<Window> build();

 private:
  WindowBuilder(App app, WindowConfig config) : app_(std::move(app)) {
    spec_.config = std::move(config);
  }
  App app_;
  WindowSpec spec_;
};

}  // namespace brelm::shell
