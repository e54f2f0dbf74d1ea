#pragma once

#include <filesystem>
#include <string_view>

#include "tests/support/temporary_folder.hpp"

namespace brelm::testing {

// Fresh XDG data, cache and configuration homes in a new folder of the temporary folder, unique
// even when two copies of a suite run at once, for a test binary that runs the web engine itself.
// The engine's processes are this process's children and write into the homes as long as they
// run, so the homes go only after them: this ends every child process still running, waits until
// each has gone, and then removes the folder.
class TemporaryHomes {
 public:
  // The folder is named `prefix` followed by a unique ending.
  explicit TemporaryHomes(std::string_view prefix);
  TemporaryHomes(const TemporaryHomes&) = delete;
  TemporaryHomes& operator=(const TemporaryHomes&) = delete;
  ~TemporaryHomes();

  const std::filesystem::path& root() const { return folder_.path(); }

 private:
  TemporaryFolder folder_;
};

}  // namespace brelm::testing
