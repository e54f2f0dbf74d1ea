#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/error.hpp"

namespace brelm::shell::detail {

// One window's entry of the window-state file.
struct SavedWindow {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  int prev_x = 0;  // where the window was before it was maximized
  int prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

using SavedWindows = std::map<std::string, SavedWindow>;

// The saved windows, or nothing when the file is missing, unreadable or not a JSON object. An
// entry that lacks a field or has one of the wrong type is skipped.
std::optional<SavedWindows> read_window_state(const std::filesystem::path& file);

// Writes every entry to a temporary file beside `file` and renames it over `file`, creating the
// folder when it is missing.
Result<void> write_window_state(const std::filesystem::path& file, const SavedWindows& windows);

}  // namespace brelm::shell::detail
