#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/backend.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/events.hpp"
#include "shell/handles.hpp"
#include "shell/invoke.hpp"
#include "shell/menu.hpp"

namespace brelm::shell::detail {

// What the program registers with AppBuilder, handed to the core when the application is built.
struct Registrations {
  std::vector<Component> components;
  CommandHandler command_handler;
  SetupStep setup;
  std::vector<WindowEventListener> window_listeners;
};

// The application: owns the context, the backend and everything the program registered, answers
// the backend's reports and carries out what the handles ask.
class Core final : public BackendHost, public std::enable_shared_from_this<Core> {
 public:
  Core(Context context, std::unique_ptr<Backend> backend, Registrations registrations);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const std::shared_ptr<const Context>& context() const { return context_; }
  Backend& backend() { return *backend_; }
  const std::vector<Component>& components() const { return registrations_.components; }
  // A non-owning handle on this application.
  App app();

  // Runs the components' on_build, in registration order; the first failure ends the build.
  Result<void> build_components();

  // Runs the loop until an exit is requested, then the exit steps; returns the exit code, 0 after
  // a restart.
  int run(RunEventCallback on_event);
  void request_exit(int code);
  // The exit steps and the relaunch, on the main thread; the future holds whether the new program
  // runs (this one then ends).
  std::future<Result<void>> restart();

  // Window and web-view work: at once on the main thread, else posted (success once posted).
  Result<void> on_main(std::function<Result<void>(Backend&)> work);
  // Posts a question to the main thread (call it from another thread). The future holds the
  // answer, or an error when the posted question is dropped unasked (the backend went away).
  template <class T>
  std::future<Result<T>> post_question(std::function<Result<T>(Backend&)> question);
  void run_on_main(std::function<void()> work);

  // The application menu bar and the listeners of its items; main thread only.
  Result<std::optional<MenuBar>> install_menu(MenuBar bar);
  void add_menu_listener(MenuEventListener listener);

  // BackendHost
  void loop_ready() override;
  void page_call(RawInvoke call) override;
  void window_event(const std::string& label, const WindowEvent& event) override;
  void run_event(const RunEvent& event) override;
  void menu_event(const std::string& id) override;

 private:
  void report(const RunEvent& event);
  void run_exit_steps();
  void create_configured_windows();
  void run_setup();

  std::shared_ptr<const Context> context_;
  Registrations registrations_;
  RunEventCallback on_run_event_;
  std::atomic<int> exit_code_ = 0;
  bool relaunched_ = false;
  bool setup_done_ = false;
  bool exit_steps_done_ = false;
  std::optional<MenuBar> menu_bar_;
  std::vector<MenuEventListener> menu_listeners_;
  // Last, so that it goes first: nothing the backend holds (windows, hooks, posted work) can call
  // into a half-destroyed core.
  std::unique_ptr<Backend> backend_;
};

inline constexpr std::string_view kApplicationEnded = "the application has ended";

// Work through a handle: at once on the main thread, else posted (success once posted). An
// application that has ended answers kApplicationEnded.
Result<void> on_main(const App& app, std::function<Result<void>(Backend&)> work);
// A question through a handle: at once on the main thread, else posted and waited for. The wait
// keeps no hold on the application, so an application that ends meanwhile answers an error rather
// than leaving the asker waiting for ever.
template <class T>
Result<T> ask_main(const App& app, std::function<Result<T>(Backend&)> question);

}  // namespace brelm::shell::detail

// The template definitions.
#include "shell/core/ask_main.hpp"
