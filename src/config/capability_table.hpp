#pragma once

#include <array>
#include <string_view>

#include "shell/capabilities.hpp"
#include "shell/context.hpp"

namespace brelm::config {

// The program's six page commands, in the order the page object lists them.
inline constexpr std::array<std::string_view, 6> COMMAND_NAMES = {
    "print_page", "open_url", "set_badge", "quit_app", "set_menu", "install_update"};

// The shell's window commands that pages may use through its drag-region support.
inline constexpr std::string_view TOGGLE_MAXIMIZE_COMMAND =
    "plugin:window|internal_toggle_maximize";
inline constexpr std::string_view START_DRAGGING_COMMAND = "plugin:window|start_dragging";

inline constexpr std::string_view APP_MANIFEST_KEY = "__app-acl__";

// The permission manifests and the resolved table: the six page commands and the two window
// commands, each granted to the `main` window for local pages (the production origin), the
// production origin and the development server. Stops the program when a pattern does not parse.
shell::Permissions app_permissions(const shell::BuildConfig& build);

}  // namespace brelm::config
