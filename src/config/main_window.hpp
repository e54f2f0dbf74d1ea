#pragma once

#include "shell/context.hpp"

namespace brelm::config {

// The one window entry of the configuration; setup creates the window from it.
shell::WindowConfig main_window_config();

}  // namespace brelm::config
