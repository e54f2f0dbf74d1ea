#include "tests/support/glib_wait.hpp"

#include <glib.h>

namespace brelm::testing {

namespace {

gboolean keep_waking(gpointer /*unused*/) {
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool iterate_until(const std::function<bool()>& done, std::chrono::seconds deadline) {
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  // A short timer keeps the blocking iteration from sleeping past a condition another thread set.
  const guint waker = g_timeout_add(10, keep_waking, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < give_up_at) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_remove(waker);
  return held;
}

}  // namespace brelm::testing
