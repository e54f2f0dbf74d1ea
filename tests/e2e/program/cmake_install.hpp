#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brelm::testing {

struct Finished {
  bool exited_zero = false;
  std::string output;  // standard output, then standard error
};

// Runs a program found on PATH and reads what it writes.
Finished run_and_read(const std::vector<std::string>& arguments);

// `cmake --install` of this build into `prefix`, as a user installs the program: the release
// program, or with a component its program.
::testing::AssertionResult cmake_install(const std::filesystem::path& prefix,
                                         const std::string& component = {});

}  // namespace brelm::testing
