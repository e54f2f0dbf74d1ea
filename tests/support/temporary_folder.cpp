#include "tests/support/temporary_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace brelm::testing {

namespace {

// The environment variable that hands the folder made for `prefix` down to death-test children.
std::string handed_down_variable(std::string_view prefix) {
  std::string name = "BRELM_TEST_FOLDER_" + std::string(prefix);
  std::ranges::replace_if(
      name, [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

// Asked before the test sets its death-test style, so not InDeathTestChild(), which reads that.
bool in_death_test_child() {
  return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

}  // namespace

// A death test's child runs its test again from the start, in a process that ends without removing
// anything: it works in the folder that its parent made for the same test, which the parent
// removes.
TemporaryFolder::TemporaryFolder(std::string_view prefix)
    : handed_down_(handed_down_variable(prefix)) {
  if (in_death_test_child()) {
    if (const char* parents = std::getenv(handed_down_.c_str())) {
      path_ = parents;
      removed_ = true;
      return;
    }
  }
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror(("mkdtemp " + pattern).c_str());
    std::abort();
  }
  path_ = pattern;
  ::setenv(handed_down_.c_str(), path_.c_str(), 1);
}

TemporaryFolder::~TemporaryFolder() {
  ::unsetenv(handed_down_.c_str());
  if (removed_) return;
  if (const std::error_code failed = remove()) {
    std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), failed.message().c_str());
  }
}

std::error_code TemporaryFolder::remove() {
  removed_ = true;
  std::error_code failed;
  std::filesystem::remove_all(path_, failed);
  return failed;
}

std::string current_test_prefix(std::string_view base) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix = std::string(base) + "-" + test->test_suite_name() + "-" + test->name();
  std::ranges::replace(prefix, '/', '-');
  return prefix;
}

}  // namespace brelm::testing
