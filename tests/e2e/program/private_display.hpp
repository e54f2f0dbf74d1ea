#pragma once

#include <sys/types.h>

#include <string>

namespace brelm::testing {

// An X server of the test's own (Xvfb) with one monitor of the given size, for tests that need a
// monitor layout other than the shared display's. Stopped when the object goes.
class PrivateDisplay {
 public:
  PrivateDisplay(int width, int height);
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay();

  // The value for DISPLAY, such as ":42"; empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace brelm::testing
