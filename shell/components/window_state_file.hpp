#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

  bool operator==(const SavedWindow&) const = default;
};

using SavedWindows = std::map<std::string, SavedWindow>;

// The file holds a few small entries; anything larger was not written by this component.
inline constexpr std::size_t kMaxWindowStateBytes = 64 * 1024;

// The saved windows of the file's text, or nothing when it is not a JSON object. An entry that
// lacks a field or has one of the wrong type is skipped.
std::optional<SavedWindows> parse_window_state(std::string_view text);

// The file's text for these entries.
std::string window_state_text(const SavedWindows& windows);

// The saved windows, or nothing when the file is missing, unreadable, not a small regular file or
// not a JSON object.
std::optional<SavedWindows> read_window_state(const std::filesystem::path& file);

// Replaces the file with every entry (see file::replace_file), creating the folder when it is
// missing.
Result<void> write_window_state(const std::filesystem::path& file, const SavedWindows& windows);

}  // namespace brelm::shell::detail
