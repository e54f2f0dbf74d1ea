#pragma once

#include "shell/context.hpp"

namespace brelm::config {

inline constexpr unsigned DEFAULT_ICON_SIZE = 32;

// The program's icon as `size` × `size` raw RGBA pixels, partly transparent: its windows show it,
// and the install rules put it in the desktop's icon theme.
shell::Image program_icon(unsigned size);

// The default window icon: the program's icon at 32 × 32.
shell::Image default_window_icon();

}  // namespace brelm::config
