#pragma once

#include <sys/types.h>

#include <filesystem>

namespace brelm::testing {

// Xvfb has no window manager, and full screen and polite close requests are the window manager's to
// carry out. This starts openbox on the current display when it is installed, and stops it again.
class WindowManager {
 public:
  // `scratch` is a folder for openbox's start-up signal.
  explicit WindowManager(const std::filesystem::path& scratch);
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager();

  // True once openbox manages the screen.
  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace brelm::testing
