/*
 * Starts a private Xvfb server and learns its display number through a pipe: the constructor
 * spawns Xvfb with -displayfd naming the pipe's write end, drops its own copy of that end, and
 * reads the number up to a line break. name() stays empty when the pipe, the spawn or the read
 * fails, and the destructor stops and reaps the server only when a process was started.
 */
#include "tests/e2e/program/private_display.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "base/file/unique_fd.hpp"

extern char** environ;

namespace brelm::testing {

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(30);

// Xvfb writes its display number and a line break to this pipe once it accepts clients.
std::string read_display_number(int from) {
  std::string number;
  pollfd readable{.fd = from, .events = POLLIN, .revents = 0};
  // The timeout applies to each poll, so every byte may take up to 30 seconds.
  const int timeout = static_cast<int>(std::chrono::milliseconds(kStartDeadline).count());
  // poll gives 0 on timeout and -1 on error; either ends the loop with an empty result.
  while (::poll(&readable, 1, timeout) == 1) {
    char byte = 0;
    // A read of 0 bytes means every write end is closed, as when Xvfb ended before writing.
    if (::read(from, &byte, 1) != 1) return {};
    if (byte == '\n') return number;
    number.push_back(byte);
  }
  return {};
}

}  // namespace

PrivateDisplay::PrivateDisplay(int width, int height) {
  int pipe_ends[2] = {-1, -1};
  // On failure pid_ stays -1 and name_ empty, so the destructor does nothing.
  if (::pipe(pipe_ends) != 0) return;
  const file::UniqueFd read_end(pipe_ends[0]);
  file::UniqueFd write_end(pipe_ends[1]);
  // pipe() leaves the ends inheritable, so Xvfb receives the write end under this same number; the
  // child closes only the read end.
  const std::string descriptor = std::to_string(write_end.get());
  // For example 1280 and 800 give "1280x800x24", a 24-bit screen.
  const std::string screen = fmt::format("{}x{}x24", width, height);
  std::vector<std::string> arguments{"Xvfb", "-displayfd", descriptor,  "-screen",
                                     "0",    screen,       "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, read_end.get());
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Only Xvfb may hold the write end now, so that reading ends if it dies before writing.
  write_end.close();
  if (pid_ > 0) {
    const std::string number = read_display_number(read_end.get());
    // Digits "42" give ":42".
    if (!number.empty()) name_ = ":" + number;
  }
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace brelm::testing
