#pragma once

#include <string_view>

#include "base/url/url.hpp"
#include "shell/capabilities.hpp"
#include "shell/context.hpp"

namespace brelm::shell::detail {

// Who is calling: the command as the page sent it, the calling window and web view, and the page's
// address.
struct CallSite {
  std::string_view command;
  std::string_view window_label;
  std::string_view webview_label;
  const url::Url& page;
};

// Local pages are the shell's own (its custom scheme and host) and those of the production start
// address's origin (build.frontend_dist: scheme, host, port with defaults); every other page is
// remote.
bool is_local_page(const url::Url& page, const Config& config);

// Whether the table lets the call through: a grant in the denied map refuses; otherwise the command
// needs a grant in the allowed map (looked up byte for byte) whose origin rule and window or
// web-view patterns match the call.
bool command_allowed(const CapabilityTable& table, const Config& config, const CallSite& call);

}  // namespace brelm::shell::detail
