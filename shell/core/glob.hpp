#pragma once

#include <string_view>

namespace brelm::shell::detail {

// Label patterns of the capability table: '*' matches any run of bytes (also none), '?' exactly
// one byte; every other byte matches itself.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace brelm::shell::detail
