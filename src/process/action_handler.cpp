/*
 * Holds one ActionHandler for the process, written once and then read without a lock.
 */
#include "src/process/action_handler.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace brelm {

namespace {

std::once_flag handler_once;
ActionHandler handler_value;
std::atomic<bool> handler_set{false};

}  // namespace

const ActionHandler* action_handler() {
  // The acquire load pairs with the release store, so a reader that sees the flag also sees the
  // stored function.
  return handler_set.load(std::memory_order_acquire) ? &handler_value : nullptr;
}

void set_action_handler(ActionHandler handler) {
  // call_once makes every later call a no-op, so handler_value is never written again once it is
  // published.
  std::call_once(handler_once, [&] {
    handler_value = std::move(handler);
    handler_set.store(true, std::memory_order_release);
  });
}

}  // namespace brelm
