#include "src/updates/pending_update.hpp"

#include <mutex>
#include <utility>

namespace brelm {

namespace {

std::mutex pending_mutex;
std::optional<shell::updater::Update> pending;

}  // namespace

void store_pending_update(shell::updater::Update update) {
  const std::lock_guard lock(pending_mutex);
  pending = std::move(update);
}

std::optional<shell::updater::Update> take_pending_update() {
  const std::lock_guard lock(pending_mutex);
  return std::exchange(pending, std::nullopt);
}

}  // namespace brelm
