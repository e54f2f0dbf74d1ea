#include "src/updates/pending_update.hpp"

#include <mutex>
#include <utility>

namespace brelm {

namespace {

struct PendingSlot {
  std::mutex mutex;
  std::optional<shell::updater::Update> update;
};

// Never destroyed: a check runs detached on the async runtime and may store its update while the
// process is already running its exit-time destructors.
PendingSlot& pending() {
  static PendingSlot* const slot = new PendingSlot;
  return *slot;
}

}  // namespace

void store_pending_update(shell::updater::Update update) {
  PendingSlot& slot = pending();
  const std::lock_guard lock(slot.mutex);
  slot.update = std::move(update);
}

std::optional<shell::updater::Update> take_pending_update() {
  PendingSlot& slot = pending();
  const std::lock_guard lock(slot.mutex);
  return std::exchange(slot.update, std::nullopt);
}

bool has_pending_update() {
  PendingSlot& slot = pending();
  const std::lock_guard lock(slot.mutex);
  return slot.update.has_value();
}

}  // namespace brelm
