#pragma once

#include "shell/app.hpp"

namespace brelm {

// The one-time start-up step, run by the shell on the main thread once the event loop is ready:
// fixes the home address, builds the `main` window on the start page with its scripts and hooks,
// installs the default menu bar with the menu actions, and connects the Dock menu.
shell::Result<void> setup(const shell::App& app);

}  // namespace brelm
