#pragma once

#include "shell/app.hpp"

namespace brelm {

// Starts an update check and returns at once; `manual` is true when the user asked for it. Does
// nothing while updates are switched off.
void spawn_update_check(shell::App app, bool manual);

}  // namespace brelm
