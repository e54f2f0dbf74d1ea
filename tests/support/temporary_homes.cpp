#include "tests/support/temporary_homes.hpp"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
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

TemporaryHomes::TemporaryHomes(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  root_ = pattern;
  for (const auto* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    std::filesystem::create_directories(root_ / name);
    ::setenv(name, (root_ / name).c_str(), 1);
  }
}

TemporaryHomes::~TemporaryHomes() {
  for (const pid_t child : child_processes()) end(child);
  std::error_code failed;
  std::filesystem::remove_all(root_, failed);
  if (failed)
    std::fprintf(stderr, "could not remove %s: %s\n", root_.c_str(), failed.message().c_str());
}

}  // namespace brelm::testing
