#pragma once

namespace brelm::platform {

// True on the thread that started the process, whichever thread the shell runs its loop on; what
// pthread_main_np() answers on macOS. Linux tells it by the thread id, which equals the process id
// only on that thread.
bool is_process_main_thread();

}  // namespace brelm::platform
