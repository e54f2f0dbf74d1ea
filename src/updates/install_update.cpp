#include "src/updates/install_update.hpp"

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

shell::Result<void> install(const shell::App& app, const shell::updater::Update& update) {
  auto folder = shell::updater::installed_folder(app);
  if (!folder) return std::unexpected(folder.error());
  auto updater = shell::updater::make_updater(app);
  if (!updater) return std::unexpected(updater.error());
  return updater->install(update, *folder);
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
    call.responder.reject("an update is already being installed");
    return;
  }
  const auto update = take_pending_update();
  if (!update) {
    installing = false;
    call.responder.reject("no update is waiting");
    return;
  }
  if (auto installed = install(app, *update); !installed) {
    installing = false;
    call.responder.reject(installed.error().message);
    return;
  }
  // The new program is in place: the call stays unanswered while this process ends, and no other
  // install may start meanwhile.
  save_last_page(app);
  app.restart();
}

}  // namespace brelm
