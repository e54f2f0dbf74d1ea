#include "src/updates/install_update.hpp"

#include <fmt/format.h>

#include <atomic>
#include <memory>
#include <utility>

#include "shell/async_runtime.hpp"
#include "shell/components/updater/component.hpp"
#include "src/navigation/last_page.hpp"
#include "src/updates/pending_update.hpp"

namespace brelm {

namespace {

// A check may refill the pending slot while an install runs; a second install must not swap
// folders under the first.
std::atomic<bool> installing{false};

shell::Result<shell::updater::SwappedBundle> install(const shell::App& app,
                                                     const shell::updater::Update& update) {
  // Before anything is downloaded: only a bundle of the program's own is ever replaced.
  auto bundle = shell::updater::installed_bundle(app);
  if (!bundle) return std::unexpected(bundle.error());
  auto updater = shell::updater::make_updater(app);
  if (!updater) return std::unexpected(updater.error());
  return updater->install(update, *bundle);
}

std::string could_not_start(const shell::Error& start, const shell::Result<void>& put_back) {
  if (!put_back) {
    return fmt::format(
        "the new version could not start ({}), and the previous version could not "
        "be put back: {}",
        start.message, put_back.error().message);
  }
  return fmt::format("the new version could not start, so the previous version was put back: {}",
                     start.message);
}

// Succeeds once the new program runs and this process is ending; the previous bundle has gone then.
// A failure has cleared up after itself: the previous bundle is in place and the install's staging
// folder gone, unless that holds the only copy of the previous version, which the text then names.
shell::Result<void> install_and_restart(const shell::App& app,
                                        const shell::updater::Update& update) {
  auto swapped = install(app, update);
  if (!swapped) return std::unexpected(swapped.error());
  save_last_page(app);
  auto restarted = app.restart();
  if (restarted) return {};
  // This program runs on, on the page that asked: its bundle goes back in place.
  return shell::fail(could_not_start(restarted.error(), swapped->put_back()));
}

}  // namespace

void spawn_install_update(shell::Invoke call) {
  shell::async_runtime::spawn([call = std::make_shared<shell::Invoke>(std::move(call))] {
    install_update(std::move(*call));
  });
}

void install_update(shell::Invoke call) {
  const shell::App app = call.webview.app();
  // Refused before the slot is touched: what a check has put there meanwhile stays for later.
  if (installing.exchange(true)) {
    call.responder.reject(has_pending_update() ? "an update is already being installed"
                                               : "no update is waiting");
    return;
  }
  const auto update = take_pending_update();
  if (!update) {
    installing = false;
    call.responder.reject("no update is waiting");
    return;
  }
  if (auto installed = install_and_restart(app, *update); !installed) {
    installing = false;
    call.responder.reject(installed.error().message);
  }
  // Otherwise the new program runs and this process is ending: the call stays unanswered, and no
  // other install may start meanwhile.
}

}  // namespace brelm
