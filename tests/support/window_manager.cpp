/*
 * Starts openbox as a child process and blocks for up to thirty seconds until the start-up command
 * that openbox runs touches a marker file in `scratch`; the destructor stops and reaps it.
 */
#include "tests/support/window_manager.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brelm::testing {

WindowManager::WindowManager(const std::filesystem::path& scratch) {
  const auto ready = scratch / "window-manager-ready";
  // A marker left over from an earlier run would end the wait at once.
  std::filesystem::remove(ready);
  std::string program = "openbox";
  std::string no_session = "--sm-disable";
  std::string startup_flag = "--startup";
  std::string startup = "touch " + ready.string();
  std::vector<char*> argv{program.data(), no_session.data(), startup_flag.data(), startup.data(),
                          nullptr};
  // posix_spawnp searches PATH; when it fails, pid_ is -1, so running() stays false and the
  // destructor does nothing.
  if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return;
  }
  const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < give_up_at) {
    // Another process's start-up, with no loop of ours to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After a timeout openbox may still be running but is reported as not ready; the destructor ends
  // it either way.
  running_ = std::filesystem::exists(ready);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace brelm::testing
