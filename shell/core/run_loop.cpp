/*
 * Drives the application's life. run installs the event callback and blocks in the backend loop.
 * loop_ready acts on the first ready report only: it creates the configured windows, runs the
 * program's setup and reports RunReady. Ending goes through request_exit, which posts the exit to
 * the loop, or restart, which runs the exit steps and relaunches. run_exit_steps calls components'
 * on_exit at most once, unless a failed relaunch resets it.
 */
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "shell/core/core.hpp"

namespace brelm::shell::detail {

int Core::run(RunEventCallback on_event) {
  on_run_event_ = std::move(on_event);
  backend_->run();
  // Skipped if a restart already ran the exit steps.
  run_exit_steps();
  report(RunExit{});
  // A relaunch gives 0 even though restart requested the exit with INT32_MAX.
  return relaunched_ ? 0 : exit_code_.load();
}

void Core::loop_ready() {
  // Repeated ready reports do nothing; windows and setup are made only the first time.
  if (setup_done_) return;
  setup_done_ = true;
  create_configured_windows();
  run_setup();
  report(RunReady{});
}

void Core::create_configured_windows() {
  for (const WindowConfig& config : context_->config.windows) {
    if (!config.create) continue;
    auto builder = WindowBuilder::from_config(app(), config);
    // A bad config and a failed build end in the same abort, naming the window's label.
    auto built = builder ? builder->build() : std::unexpected(builder.error());
    if (!built) {
      fmt::print(stderr, "Failed to create window `{}`: {}\n", config.label, built.error().message);
      std::abort();
    }
  }
}

void Core::run_setup() {
  if (!registrations_.setup) return;
  if (auto done = registrations_.setup(app()); !done) {
    fmt::print(stderr, "Failed to setup app: {}\n", done.error().message);
    std::abort();
  }
}

void Core::request_exit(int code) {
  // Stored at once, before the posted exit runs; a later request overwrites an earlier code.
  exit_code_ = code;
  // Always through the loop, even on the main thread: the caller finishes (and answers its page
  // call) before the loop winds down.
  backend_->post_to_main([weak = weak_from_this(), code] {
    auto core = weak.lock();
    if (!core) return;
    core->report(RunExitRequested{code});
    core->backend().request_exit();
  });
}

std::future<Result<void>> Core::restart() {
  // Shared by the future's owner and the posted work, so the answer can arrive after restart
  // returns.
  auto pending = std::make_shared<PendingAnswer<void>>();
  std::future<Result<void>> started = pending->future();
  backend_->post_to_main([weak = weak_from_this(), pending] {
    auto core = weak.lock();
    if (!core) return;
    core->run_exit_steps();
    core->backend_->relaunch([weak, pending](Result<void> relaunched) {
      auto still = weak.lock();
      if (!still) return;
      if (relaunched) {
        still->relaunched_ = true;
        // The new program runs, so this one exits. The code does not matter, since run returns 0
        // after a relaunch.
        still->request_exit(std::numeric_limits<std::int32_t>::max());
      } else {
        // This program goes on, and saves its state again when it ends.
        still->exit_steps_done_ = false;
      }
      pending->answer(std::move(relaunched));
    });
  });
  return started;
}

void Core::run_exit_steps() {
  if (exit_steps_done_) return;
  // Set before the components run, so a re-entrant call from an on_exit returns at once.
  exit_steps_done_ = true;
  const App handle = app();
  for (const Component& component : registrations_.components) {
    if (component.on_exit) component.on_exit(handle);
  }
}

void Core::report(const RunEvent& event) {
  if (on_run_event_) on_run_event_(app(), event);
}

}  // namespace brelm::shell::detail
