#include "tests/e2e/program/running_program.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace brelm::testing {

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
  std::vector<std::string> argv_text{executable.string()};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argv_text) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment_text;
  auto environment = program_environment(home);
  for (const auto& [name, value] : extra_environment) environment[name] = value;
  for (const auto& [name, value] : environment) {
    environment_text.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::perror("posix_spawn");
    std::abort();
  }
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) {
    std::perror("pidfd_open");
    std::abort();
  }
}

RunningProgram::~RunningProgram() {
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(pidfd_);
}

std::optional<int> RunningProgram::wait_for_exit(std::chrono::seconds deadline) {
  if (ended_) return exit_code_;
  pollfd watched{.fd = pidfd_, .events = POLLIN, .revents = 0};
  const int ready =
      ::poll(&watched, 1, static_cast<int>(std::chrono::milliseconds(deadline).count()));
  if (ready <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  ended_ = true;
  if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  return exit_code_;
}

}  // namespace brelm::testing
