#pragma once

#include <functional>

namespace brelm::shell::async_runtime {

// Runs `task` on the shell's async runtime: a small pool of worker threads (two to four), created
// on first use and kept for the life of the process. Tasks run detached, in no promised order; a
// task that needs the main thread posts its work there (App::run_on_main). Callable from any
// thread.
void spawn(std::function<void()> task);

}  // namespace brelm::shell::async_runtime
