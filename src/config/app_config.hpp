#pragma once

#include <cstdint>
#include <string_view>

#include "shell/context.hpp"

namespace brelm::config {

// The program's configuration record and compiled-in context are the shell's own types: the shell
// is handed the whole context when the application is built.
using AppConfig = shell::Config;
using AppContext = shell::Context;

inline constexpr std::string_view PRODUCT_NAME = "Brelm";
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::uint16_t DEV_SERVER_PORT = 9000;

// Assembles the complete context from the compiled-in constants and the build settings; stops the
// program at once when a value does not parse.
AppContext build_context(shell::EmbeddedAssets assets);

// The body of the context thread: builds the context on a thread with a large stack.
AppContext context_thread_body(shell::EmbeddedAssets assets);

}  // namespace brelm::config
