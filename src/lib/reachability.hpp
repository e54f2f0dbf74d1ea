#pragma once

#include <chrono>

#include "base/url/url.hpp"

namespace brelm {

inline constexpr std::chrono::seconds PROBE_TIMEOUT{3};

// True when a TCP connection to the address's host and port (its explicit port, else its scheme's
// default) can be opened; nothing is sent. Each resolved address gets up to PROBE_TIMEOUT, so this
// runs only on the program's own worker threads.
bool is_reachable(const url::Url& address);

}  // namespace brelm
