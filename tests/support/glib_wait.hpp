#pragma once

#include <chrono>
#include <functional>

namespace brelm::testing {

// Runs the GLib default main context (the loop that drives GTK and WebKit) until `done` answers
// true, and gives up after `deadline`. Answers whether `done` held. Conditions set from other
// threads are seen too: the loop wakes at least every few milliseconds.
bool iterate_until(const std::function<bool()>& done, std::chrono::seconds deadline);

}  // namespace brelm::testing
