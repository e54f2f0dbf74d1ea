#pragma once

#include "shell/app.hpp"

namespace brelm {

// Starts an update check and returns at once; `manual` is true when the user asked for it. Does
// nothing while updates are switched off.
void spawn_update_check(shell::App app, bool manual);

// The check itself, on a worker of the async runtime: a found update becomes the pending one and
// is announced to the page ("available"); a manual check also announces "current" or "failed". A
// failure is one line on standard error.
void run_update_check(const shell::App& app, bool manual);

}  // namespace brelm
