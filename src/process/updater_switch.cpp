/*
 * Decides whether updates are configured, and keeps a process-wide on/off switch that stays off
 * until set_updater_enabled is called.
 */
#include "src/process/updater_switch.hpp"

#include <atomic>

#include "base/text/white_space.hpp"

namespace brelm {

namespace {
std::atomic<bool> updater_switch{false};
}

bool updater_configured(const shell::Config& config) {
  const auto entry = config.plugins.find("updater");
  // A missing updater entry, or one that is not an object, counts as not configured.
  if (entry == config.plugins.end() || !entry->second.is_object()) return false;
  const auto pubkey = entry->second.find("pubkey");
  if (pubkey == entry->second.end() || !pubkey->is_string()) return false;
  // A pubkey made only of white space counts as missing.
  return !text::is_blank(pubkey->get_ref<const std::string&>());
}

bool updater_enabled() {
  // Relaxed order is enough because the switch guards no other data; only its own value is read.
  return updater_switch.load(std::memory_order_relaxed);
}

void set_updater_enabled(bool enabled) {
  updater_switch.store(enabled, std::memory_order_relaxed);
}

}  // namespace brelm
