#include "tests/e2e/program/running_program.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

extern char** environ;

namespace brelm::testing {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

// What the programs started here leave behind when they end (their web engine's processes, the
// handlers they launched) becomes this process's children instead of init's, so it can be waited
// for.
void adopt_orphans() {
  static const bool adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  if (!adopting) give_up("prctl(PR_SET_CHILD_SUBREAPER)");
}

// Reaps every process of `group` until none is left. Each one still alive is a child of this
// process or a descendant of one: a process's children pass to this process when it ends, before
// it can be reaped, so waiting on the children in turn reaches the whole group.
void reap_group(pid_t group) {
  while (::waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
  }
}

// As reap_group(), but kills what is left of the group at the deadline; answers whether the group
// ended by itself.
bool reap_group_by(pid_t group, std::chrono::milliseconds deadline) {
  auto reaped = std::async(std::launch::async, [group] { reap_group(group); });
  if (reaped.wait_for(deadline) == std::future_status::ready) return true;
  ::kill(-group, SIGKILL);
  reaped.wait();
  return false;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::map<std::string, std::string> program_environment(const std::filesystem::path& home) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  environment["XDG_DATA_HOME"] = (home / "data").string();
  environment["XDG_CONFIG_HOME"] = (home / "config").string();
  environment["XDG_CACHE_HOME"] = (home / "cache").string();
  environment["ASAN_OPTIONS"] = "detect_leaks=0";
  return environment;
}

RunningProgram::RunningProgram(const std::filesystem::path& executable,
                               const std::filesystem::path& home,
                               const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& extra_environment) {
  adopt_orphans();
  std::vector<std::string> argv_text{executable.string()};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment_text;
  auto environment = program_environment(home);
  for (const auto& [name, value] : extra_environment) environment[name] = value;
  for (const auto& [name, value] : environment) environment_text.push_back(name + "=" + value);
  const auto argv = pointers_to(argv_text);
  const auto envp = pointers_to(environment_text);

  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child < 0) give_up("fork");
  if (child == 0) {
    // Only async-signal-safe calls until exec. A test that dies (a time-out of its runner) takes
    // the program with it; the web engine's processes follow once the program is gone.
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Also here, so that the group exists before anything signals it.
  ::setpgid(child, child);
  pid_ = child;
  pidfd_ = file::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!pidfd_.valid()) give_up("pidfd_open");
}

RunningProgram::~RunningProgram() {
  if (!ended_) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    reap_group(pid_);
  }
}

std::optional<int> RunningProgram::wait_for_exit(std::chrono::seconds deadline) {
  if (ended_) return exit_code_;
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  pollfd watched{.fd = pidfd_.get(), .events = POLLIN, .revents = 0};
  const int ready =
      ::poll(&watched, 1, static_cast<int>(std::chrono::milliseconds(deadline).count()));
  if (ready <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  ended_ = true;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      give_up_at - std::chrono::steady_clock::now());
  const bool group_ended = reap_group_by(pid_, std::max(left, std::chrono::milliseconds(0)));
  if (group_ended && WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  return exit_code_;
}

}  // namespace brelm::testing
