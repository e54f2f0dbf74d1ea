#pragma once

#include <optional>
#include <string_view>

namespace brelm {

// Writes the message (and ": " with the detail, when there is one) to standard error and aborts,
// skipping every exit-time clean-up: nothing is saved on the way out.
[[noreturn]] void stop_at_once(std::string_view message,
                               std::optional<std::string_view> detail = std::nullopt);

}  // namespace brelm
