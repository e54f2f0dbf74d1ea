#pragma once

#include "shell/context.hpp"

namespace brelm::config {

inline constexpr unsigned DEFAULT_ICON_SIZE = 32;

// The default window icon: 32 × 32 raw RGBA pixels, partly transparent.
shell::Image default_window_icon();

}  // namespace brelm::config
