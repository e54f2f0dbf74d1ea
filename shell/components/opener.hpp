#pragma once

#include <string_view>

#include "shell/app.hpp"

namespace brelm::shell {

// The opener: hands addresses to the system's default handler for their scheme. It adds no script
// to pages; the program calls opener_open_url itself.
Component opener_component();

// Opens `address` with the system's default handler (no shell, no command string). Holds the
// calling thread until the handler has taken the address; from a worker it asks the main thread.
Result<void> opener_open_url(const App& app, std::string_view address);

}  // namespace brelm::shell
