#pragma once

#include "shell/invoke.hpp"

namespace brelm {

// The shell's one handler of page calls that passed the invoke key and the capability table.
// Answers true for the program's six commands (having answered the call, or handed it to a task
// that will); false for any other name, which the shell then rejects.
bool dispatch_command(shell::Invoke call);

}  // namespace brelm
