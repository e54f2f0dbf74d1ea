#pragma once

#include "shell/invoke.hpp"

namespace brelm {

// Hands the page's install_update call to a detached task on the async runtime.
void spawn_install_update(shell::Invoke call);

// The task: takes the pending update, downloads, verifies and installs it in place of the
// installed folder, saves the last page and restarts the program. A success leaves the call
// unanswered (the process ends); any failure rejects it with one text, "no update is waiting"
// when there is none, and the update is used up either way.
void install_update(shell::Invoke call);

}  // namespace brelm
