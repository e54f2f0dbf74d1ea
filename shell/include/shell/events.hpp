#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/url/url.hpp"

namespace brelm::shell {

// What the run loop reports to the run-event callback.
struct RunReady {};
struct RunReopen {
  bool has_visible_windows = false;
};
struct RunOpened {
  std::vector<url::Url> urls;  // in the order the system gave them
};
struct RunExitRequested {
  int code = 0;
};
struct RunExit {};
using RunEvent = std::variant<RunReady, RunReopen, RunOpened, RunExitRequested, RunExit>;

// A close request can be cancelled by the listener; the shell closes the window otherwise.
class CloseRequest {
 public:
  void prevent() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  bool prevented_ = false;
};

struct WindowResized {
  int width = 0;
  int height = 0;
};
struct WindowMoved {
  int x = 0;
  int y = 0;
};
struct WindowFocused {
  bool focused = false;
};
struct WindowDestroyed {};
// The listener receives a CloseRequest by reference and may prevent it.
using WindowEvent = std::variant<CloseRequest*, WindowResized, WindowMoved, WindowFocused,
                                 WindowDestroyed>;

enum class PageLoadPhase { Started, Finished };
struct PageLoadEvent {
  PageLoadPhase phase = PageLoadPhase::Started;
  url::Url url;
};

struct DownloadRequested {
  url::Url url;
  std::filesystem::path* destination;  // proposed by the shell; the hook may change it
};
struct DownloadFinished {
  url::Url url;
  std::optional<std::filesystem::path> path;
  bool success = false;
};
using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

enum class NewWindowResponse { Allow, Deny };

}  // namespace brelm::shell
