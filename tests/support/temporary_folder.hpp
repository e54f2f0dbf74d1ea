#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace brelm::testing {

// A new, empty folder in the system's temporary folder, removed with everything in it when this
// goes. It is named `prefix` followed by a unique ending that mkdtemp picks, so that two copies of
// a suite running at once never share one. A death test's child, which runs its test again and
// ends without cleaning up, is given the folder its parent made for the same prefix instead.
class TemporaryFolder {
 public:
  // Aborts the test program when no folder can be made.
  explicit TemporaryFolder(std::string_view prefix);
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // Removes the folder unless remove() has; a failure is written to standard error.
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

  // Removes the folder now, for a test that checks that nothing holds on to it.
  std::error_code remove();

 private:
  std::string handed_down_;  // the environment variable that gives death-test children the folder
  std::filesystem::path path_;
  bool removed_ = false;
};

// "<base>-<suite>-<test>" for the running test, with the "/" of a parameterised test's names made
// "-", so that it names one folder.
std::string current_test_prefix(std::string_view base);

}  // namespace brelm::testing
