/*
 * Compares the calling thread's id with the process id.
 */
#include "platform/posix/main_thread.hpp"

#include <unistd.h>

namespace brelm::platform {

bool is_process_main_thread() {
  return gettid() == getpid();
}

}  // namespace brelm::platform
