/*
 * Implements App as a handle to detail::Core. Methods lock the weak core_ before use and answer
 * kApplicationEnded once the core is gone. Work from other threads reaches the backend through
 * ask_main or the future returned by the core's restart. app_folder guards the per-application
 * folder built from the bundle identifier.
 */
#include <utility>

#include "shell/core/core.hpp"

namespace brelm::shell {

App::App(std::shared_ptr<detail::Core> core)
    : owner_(std::move(core)), core_(owner_), context_(owner_->context()) {}

App App::non_owning() const {
  return App(core_, context_);
}

const Context& App::context() const {
  return *context_;
}

std::optional<Window> App::window(std::string_view label) const {
  const auto exists =
      detail::ask_main<bool>(*this, [label = std::string(label)](Backend& backend) -> Result<bool> {
        return backend.has_window(label);
      });
  // A question that fails, for instance because the application ended meanwhile, counts as no
  // window.
  if (!exists || !*exists) return std::nullopt;
  return Window(*this, std::string(label));
}

bool App::is_main_thread() const {
  auto core = core_.lock();
  return core && core->backend().is_main_thread();
}

Result<void> App::run_on_main(std::function<void()> work) const {
  auto core = core_.lock();
  if (!core) return fail(std::string(detail::kApplicationEnded));
  core->run_on_main(std::move(work));
  return {};
}

void App::exit(int code) const {
  if (auto core = core_.lock()) core->request_exit(code);
}

Result<void> App::restart() const {
  std::future<Result<void>> started;
  {
    auto core = core_.lock();
    if (!core) return fail(std::string(detail::kApplicationEnded));
    // The get() below blocks the calling thread until the restart answers, so the main thread is
    // refused before anything is started.
    if (core->backend().is_main_thread()) {
      return fail("a restart waits for the new program, so the main thread cannot ask for it");
    }
    started = core->restart();
  }
  // Without a hold on the application: one that ends meanwhile answers an error.
  return started.get();
}

Result<std::filesystem::path> App::executable() const {
  auto core = core_.lock();
  if (!core) return fail(std::string(detail::kApplicationEnded));
  std::filesystem::path executable = core->backend().executable();
  if (executable.empty()) return fail("the program's executable is unknown");
  return executable;
}

namespace {

// The bundle identifier becomes one folder name: it must not climb out of or past the home.
Result<std::filesystem::path> app_folder(const std::filesystem::path& home,
                                         const std::string& identifier) {
  if (home.empty()) return fail("the user's home folders are unknown");
  // Refuses names that would resolve to the home itself or its parent, hold a separator or stop
  // early at a NUL; "com.example.app" passes, "a/b" and ".." fail.
  if (identifier.empty() || identifier == "." || identifier == ".." ||
      identifier.find('/') != std::string::npos || identifier.find('\0') != std::string::npos) {
    return fail("the bundle identifier cannot name a folder");
  }
  return home / identifier;
}

}  // namespace

Result<std::filesystem::path> App::data_dir() const {
  auto core = core_.lock();
  if (!core) return fail(std::string(detail::kApplicationEnded));
  // data_dir and config_dir differ only in which backend home they join; the folder is neither
  // checked nor created here.
  return app_folder(core->backend().data_home(), context_->config.identifier);
}

Result<std::filesystem::path> App::config_dir() const {
  auto core = core_.lock();
  if (!core) return fail(std::string(detail::kApplicationEnded));
  return app_folder(core->backend().config_home(), context_->config.identifier);
}

}  // namespace brelm::shell
