#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/handles.hpp"

namespace brelm {

// The page's update hook, called only when the page defined it as a function.
inline constexpr std::string_view UPDATE_HOOK = "__brelmDesktopUpdate";

// The notice the hook receives, as compact JSON with `state` first and `version` second:
// {"state":"available","version":"0.4.0"}, {"state":"current","version":null}.
std::string update_notice(std::string_view state, std::optional<std::string_view> version);

// Tells the page of the `main` window: "available" with the version, "current" or "failed". A
// missing window or hook, or a script that cannot be posted, loses the notice.
void notify_update_state(const shell::App& app, std::string_view state,
                         std::optional<std::string_view> version);

}  // namespace brelm
