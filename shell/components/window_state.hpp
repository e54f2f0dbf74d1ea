#pragma once

#include <cstdint>
#include <string>

#include "shell/app.hpp"

namespace brelm::shell {

// Which parts of a window's state the window-state component restores.
enum class StateFlags : std::uint32_t {
  None = 0,
  Size = 1U << 0U,
  Position = 1U << 1U,
  Maximized = 1U << 2U,
  Visible = 1U << 3U,
  Decorations = 1U << 4U,
  Fullscreen = 1U << 5U,
  All = 63,
};

constexpr StateFlags operator|(StateFlags a, StateFlags b) {
  return static_cast<StateFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

constexpr bool has_flag(StateFlags flags, StateFlags flag) {
  return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(flag)) != 0;
}

struct WindowStateOptions {
  std::string file_name = ".window-state.json";  // in App::config_dir()
  StateFlags flags = StateFlags::All;
};

// Remembers each window's geometry across runs, by window label. The file is read when the
// application is built (a missing, unreadable or corrupt file, or one that is no small regular
// file, counts as empty and is left alone), applied to each window as it is created (only the parts
// the flags name, the size and place fitted to the monitors present now) and written when the
// application exits, with the geometry of every window of this run and the saved entries of the
// others. The write goes to a temporary file that then replaces the old one, so a crash mid-write
// keeps the old file.
Component window_state_component(WindowStateOptions options = {});

}  // namespace brelm::shell
