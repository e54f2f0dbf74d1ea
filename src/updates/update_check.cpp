/*
 * Starts and runs update checks: spawn_update_check stops at once when the process-wide switch is
 * off, and otherwise hands run_update_check to a runtime worker, which asks a fresh updater, fills
 * the pending slot for install_update and tells the page.
 */
#include "src/updates/update_check.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "shell/async_runtime.hpp"
#include "shell/components/updater/component.hpp"
#include "src/process/updater_switch.hpp"
#include "src/updates/pending_update.hpp"
#include "src/updates/update_notice.hpp"

namespace brelm {

void spawn_update_check(shell::App app, bool manual) {
  if (!updater_enabled()) return;
  shell::async_runtime::spawn([app = std::move(app), manual] { run_update_check(app, manual); });
}

void run_update_check(const shell::App& app, bool manual) {
  auto updater = shell::updater::make_updater(app);
  // A failure to make the updater becomes the check's own error, so both take the failed branch
  // below.
  auto found = updater ? updater->check() : std::unexpected(std::move(updater.error()));
  if (!found) {
    fmt::print(stderr, "update check failed: {}\n", found.error().message);
    if (manual) notify_update_state(app, "failed", std::nullopt);
    return;
  }
  if (!*found) {
    if (manual) notify_update_state(app, "current", std::nullopt);
    return;
  }
  // Copied first, because the next line moves the whole update, version included, into the slot.
  const std::string version = (*found)->version;
  store_pending_update(**std::move(found));
  notify_update_state(app, "available", version);
}

}  // namespace brelm
