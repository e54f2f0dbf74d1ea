#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brelm::testing {

// The real program, started as a child process with its own data, configuration and cache folders
// under `home`. Killed when the object goes, unless it has ended by then.
class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& executable, const std::filesystem::path& home,
                 const std::vector<std::string>& arguments = {},
                 const std::map<std::string, std::string>& extra_environment = {});
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  // Waits for the process to end; gives its exit code, or none when it is still running at the
  // deadline or was ended by a signal.
  std::optional<int> wait_for_exit(std::chrono::seconds deadline);

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool ended_ = false;
  std::optional<int> exit_code_;
};

// The environment for the program: this process's own, with the folders under `home` and the
// sanitizer options the program needs outside CTest.
std::map<std::string, std::string> program_environment(const std::filesystem::path& home);

}  // namespace brelm::testing
