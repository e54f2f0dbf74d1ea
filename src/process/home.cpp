/*
 * Stores the home address once and hands it out read-only. After the single copy in set_home, the
 * pointer that home returns stays valid because the value is never written again.
 */
#include "src/process/home.hpp"

#include <atomic>
#include <mutex>
#include <optional>

namespace brelm {

namespace {

std::once_flag home_once;
std::optional<url::Url> home_value;
std::atomic<bool> home_set{false};

}  // namespace

const url::Url* home() {
  // home_value is dereferenced only once the flag shows it holds the copied address.
  return home_set.load(std::memory_order_acquire) ? &*home_value : nullptr;
}

void set_home(const url::Url& address) {
  std::call_once(home_once, [&] {
    home_value = address;
    home_set.store(true, std::memory_order_release);
  });
}

}  // namespace brelm
