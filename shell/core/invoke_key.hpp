#pragma once

#include <string>
#include <string_view>

namespace brelm::shell::detail {

// The per-process key that the page bridge sends with every call: 32 bytes from the system's
// random source, in lower-case hex. Made on first use; the same for the life of the process.
const std::string& invoke_key();

// Compares a key the page sent with the real one in time that does not depend on where they differ,
// so a page cannot find the key byte by byte.
bool invoke_key_matches(std::string_view sent);

}  // namespace brelm::shell::detail
