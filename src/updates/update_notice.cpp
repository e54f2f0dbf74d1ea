/*
 * Builds the JSON notice, with both values escaped as JSON strings, and posts to the main window's
 * page a script that calls the hook only when the page defined it as a function.
 */
#include "src/updates/update_notice.hpp"

#include <fmt/format.h>

#include "base/json/write.hpp"
#include "src/config/app_config.hpp"

namespace brelm {

std::string update_notice(std::string_view state, std::optional<std::string_view> version) {
  // An absent version is written as the literal null, so the version key is present in every
  // notice.
  return fmt::format(R"({{"state":{},"version":{}}})", json::to_json_string(state),
                     version ? json::to_json_string(*version) : "null");
}

void notify_update_state(const shell::App& app, std::string_view state,
                         std::optional<std::string_view> version) {
  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  if (!window) return;
  (void)window->webview().eval(fmt::format("typeof window.{0} === 'function' && window.{0}({1})",
                                           UPDATE_HOOK, update_notice(state, version)));
}

}  // namespace brelm
