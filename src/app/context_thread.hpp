#pragma once

#include "src/config/app_config.hpp"

namespace brelm {

inline constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8 * 1024 * 1024;

// Builds the compiled-in context on a thread of its own with an 8 MiB stack and waits for it.
// Stops the program when the thread cannot be created.
config::AppContext build_context_on_thread(shell::EmbeddedAssets assets);

}  // namespace brelm
