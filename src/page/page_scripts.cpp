/*
 * Provides the scripts put into the web app's pages: two embedded scripts as they are, and one
 * generated script that publishes the version and the command list.
 */
#include "src/page/page_scripts.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "base/json/write.hpp"
#include "embedded/context_menu_script.hpp"
#include "embedded/link_script.hpp"
#include "src/config/capability_table.hpp"

namespace brelm {

std::string shell_object_script(const semver::Version& version) {
  std::vector<std::string> names;
  // Each name is written as a JSON string, so a quote or backslash in a name stays inside its
  // string.
  for (const std::string_view name : config::COMMAND_NAMES)
    names.push_back(json::to_json_string(name));
  // Giving only a value makes the property neither writable, enumerable nor configurable.
  return fmt::format(
      "Object.defineProperty(window,\"__BRELM_SHELL__\",{{value:Object.freeze({{version:{},"
      "commands:Object.freeze([{}])}})}});",
      json::to_json_string(semver::to_string(version)), fmt::join(names, ","));
}

std::string_view LINK_SCRIPT() {
  return embedded::link_script;
}

std::string_view CONTEXT_MENU_SCRIPT() {
  return embedded::context_menu_script;
}

}  // namespace brelm
