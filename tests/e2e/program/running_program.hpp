#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/file/unique_fd.hpp"

namespace brelm::testing {

// The real program, started as a child process with its own data, configuration and cache folders
// under `home`, in a process group of its own that its web engine's processes and the handlers it
// launches join. This test process adopts whatever of that group outlives the program, so it can
// wait for all of it: nothing the program started still writes under `home` once this object has
// gone. When it goes while the program still runs, the whole group is killed first; when the thread
// that made it ends (a test runner's time-out kills the test), the program is killed too.
class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& executable, const std::filesystem::path& home,
                 const std::vector<std::string>& arguments = {},
                 const std::map<std::string, std::string>& extra_environment = {});
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  // The program's process, which is also its process group.
  pid_t pid() const { return pid_; }

  // Waits for the program to end and then for the rest of its process group; gives the program's
  // exit code, or none when it was ended by a signal or the group has not ended by the deadline
  // (the group is then killed).
  std::optional<int> wait_for_exit(std::chrono::seconds deadline);

 private:
  pid_t pid_ = -1;  // also the process group's id
  file::UniqueFd pidfd_{-1};
  bool ended_ = false;
  std::optional<int> exit_code_;
};

// The environment for the program: this process's own, with the folders under `home` and the
// sanitizer options the program needs outside CTest.
std::map<std::string, std::string> program_environment(const std::filesystem::path& home);

}  // namespace brelm::testing
