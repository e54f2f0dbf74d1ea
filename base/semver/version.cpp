/*
 * Builds the normal form: the three numbers joined by dots, then the pre-release and build
 * identifiers, each list joined by dots behind '-' or '+' when it is not empty.
 */
#include "base/semver/version.hpp"

#include <fmt/format.h>

namespace brelm::semver {

std::string to_string(const Version& version) {
  std::string text = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
  if (!version.pre_release.empty()) {
    text += fmt::format("-{}", fmt::join(version.pre_release, "."));
  }
  if (!version.build.empty()) {
    text += fmt::format("+{}", fmt::join(version.build, "."));
  }
  return text;
}

}  // namespace brelm::semver
