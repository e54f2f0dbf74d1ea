/*
 * Runs a command found on PATH and waits for it, passing this process's environment on.
 */
#include "tests/support/command.hpp"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace brelm::testing {

int run_command(const std::vector<std::string>& arguments) {
  // The strings are copied because argv needs non-const char pointers, which the const input
  // cannot give.
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace brelm::testing
