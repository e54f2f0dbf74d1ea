#pragma once

#include "shell/invoke.hpp"

namespace brelm {

// Hands the page's install_update call to a detached task on the async runtime.
void spawn_install_update(shell::Invoke call);

// The task: takes the pending update, downloads, verifies and installs it in place of the
// program's bundle, saves the last page and restarts the program. A success leaves the call
// unanswered (the process ends); any failure rejects it with one text, "no update is waiting"
// when there is none, and the update is used up either way, also when the program is not installed
// in a bundle of its own. When the new program cannot start, the previous bundle goes back in place
// and this program runs on.
void install_update(shell::Invoke call);

}  // namespace brelm
