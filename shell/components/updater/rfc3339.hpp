#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace brelm::shell::updater {

// Checks an RFC 3339 date-time ("2024-05-01T12:30:00Z", "2024-05-01T12:30:00.5+02:00"): the date
// must exist (leap years included), the time and offset must be in range. The error names what
// is wrong.
std::expected<void, std::string> check_rfc3339(std::string_view text);

}  // namespace brelm::shell::updater
