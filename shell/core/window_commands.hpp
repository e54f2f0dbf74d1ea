#pragma once

#include <string_view>

namespace brelm::shell::detail {

// The window commands that the shell serves itself, for its drag-region page support.
inline constexpr std::string_view kStartDraggingCommand = "plugin:window|start_dragging";
inline constexpr std::string_view kToggleMaximizeCommand = "plugin:window|internal_toggle_maximize";

}  // namespace brelm::shell::detail
