#pragma once

#include <string>

#include "shell/error.hpp"

namespace brelm::shell::gtk {

// Hands `address` to the system's default handler for its scheme (a browser, a mail program).
Result<void> open_with_default_handler(const std::string& address);

}  // namespace brelm::shell::gtk
