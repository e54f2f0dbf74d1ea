#pragma once

#include "shell/error.hpp"
#include "shell/invoke.hpp"

namespace brelm {

// Each command reads its arguments from the call and gives the answer for the page: success, or the
// plain text that rejects its promise.
using CommandResult = std::expected<void, std::string>;

CommandResult open_url(const shell::Invoke& call);
CommandResult quit_app(const shell::Invoke& call);
CommandResult set_badge(const shell::Invoke& call);
CommandResult print_page(const shell::Invoke& call);

}  // namespace brelm
