#include "tests/support/temporary_homes.hpp"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/file/unique_fd.hpp"

namespace brelm::testing {

namespace {

// This process's children, from the kernel's list of every thread's children.
std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream list(thread.path() / "children");
    for (pid_t child = 0; list >> child;) children.push_back(child);
  }
  return children;
}

// Kills `child` and waits until it has ended, without reaping it: whoever started it (the web
// engine, through GLib) still does.
void end(pid_t child) {
  const file::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  if (!pidfd.valid()) return;  // already gone
  ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0);
  pollfd ended{.fd = pidfd.get(), .events = POLLIN, .revents = 0};
  while (::poll(&ended, 1, -1) < 0) {
  }
}

}  // namespace

TemporaryHomes::TemporaryHomes(std::string_view prefix) : folder_(prefix) {
  for (const auto* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    std::filesystem::create_directories(root() / name);
    ::setenv(name, (root() / name).c_str(), 1);
  }
}

// The folder goes after this, once no child can write into it any more.
TemporaryHomes::~TemporaryHomes() {
  for (const pid_t child : child_processes()) end(child);
}

}  // namespace brelm::testing
