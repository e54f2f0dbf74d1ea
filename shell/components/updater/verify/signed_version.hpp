#pragma once

#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// A signature's trusted comment may name the version it was made for in a tab-separated field
// "version:…". When it does, that version must be the one the release endpoint announced, so
// that a tampered manifest cannot pass off a validly signed older or other release. A comment
// without such a field names no version and passes.
Result<void> check_signed_version(std::string_view trusted_comment,
                                  std::string_view announced_version);

}  // namespace brelm::shell::updater
