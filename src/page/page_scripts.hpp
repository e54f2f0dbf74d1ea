#pragma once

#include <string>
#include <string_view>

#include "base/semver/version.hpp"

namespace brelm {

// Defines the frozen, read-only `window.__BRELM_SHELL__` with the program's version and its page
// commands, so the web app knows it runs inside the desktop program and what it may ask.
std::string shell_object_script(const semver::Version& version);

// Sends outside links, window.open of outside addresses and window.print to the program.
std::string_view LINK_SCRIPT();

// Keeps the native context menu for editable fields and selected text only.
std::string_view CONTEXT_MENU_SCRIPT();

}  // namespace brelm
