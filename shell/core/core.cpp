/*
 * Core's construction and its hand-off of work to the main thread. The constructor freezes the
 * context behind a shared pointer, then attaches the backend to the finished core. on_main and
 * run_on_main run work at once on the main thread, or post it otherwise. The free on_main reaches
 * the core through an App handle that may outlive it.
 */
#include "shell/core/core.hpp"

#include <utility>

namespace brelm::shell::detail {

Core::Core(Context context, std::unique_ptr<Backend> backend, Registrations registrations)
    : context_(std::make_shared<const Context>(std::move(context))),
      registrations_(std::move(registrations)),
      backend_(std::move(backend)) {
  // Done last in the body, with every member in place, so the backend is handed a fully built
  // core.
  backend_->attach(*this);
}

Core::~Core() = default;

App Core::app() {
  // The handle holds a weak reference and never keeps the core alive. weak_from_this is empty
  // unless the core is owned by a shared_ptr.
  return App(weak_from_this(), context_);
}

Result<void> Core::build_components() {
  const App handle = app();
  for (const Component& component : registrations_.components) {
    if (!component.on_build) continue;
    if (auto built = component.on_build(handle); !built) {
      return fail(component.name + ": " + built.error().message);
    }
  }
  return {};
}

Result<void> Core::on_main(std::function<Result<void>(Backend&)> work) {
  if (backend_->is_main_thread()) return work(*backend_);
  // Failures of posted work have no one left to tell: the caller was told "posted".
  backend_->post_to_main([weak = weak_from_this(), work = std::move(work)] {
    // If the core is gone by the time the posted work runs, the work is dropped silently.
    if (auto core = weak.lock()) (void)work(core->backend());
  });
  return {};
}

void Core::run_on_main(std::function<void()> work) {
  if (backend_->is_main_thread()) {
    work();
    return;
  }
  backend_->post_to_main(std::move(work));
}

Result<void> on_main(const App& app, std::function<Result<void>(Backend&)> work) {
  auto core = app.core();
  if (!core) return fail(std::string(kApplicationEnded));
  return core->on_main(std::move(work));
}

}  // namespace brelm::shell::detail
