/*
 * Checks that the version a signature was made for matches the version the endpoint announced.
 * signed_version pulls the "version:" field out of the tab-separated trusted comment. same_version
 * compares that field with the announced text, and check_signed_version turns a mismatch into an
 * error that names both versions.
 */
#include "shell/components/updater/verify/signed_version.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <ranges>

#include "base/semver/version.hpp"

namespace brelm::shell::updater {
namespace {

constexpr std::string_view kVersionField = "version:";

std::optional<std::string_view> signed_version(std::string_view trusted_comment) {
  // The first field that starts with the prefix wins, so "file:a.zip\tversion:1.2.0" yields
  // "1.2.0".
  for (const auto piece : std::views::split(trusted_comment, '\t')) {
    const std::string_view field(piece.begin(), piece.end());
    if (field.starts_with(kVersionField)) return field.substr(kVersionField.size());
  }
  return std::nullopt;
}

std::string_view without_leading_v(std::string_view version) {
  // Strips every leading 'v', so "vv1.0" gives "1.0"; an all-'v' text makes find return npos,
  // which is clamped to the size and leaves an empty view.
  return version.substr(std::min(version.find_first_not_of('v'), version.size()));
}

// Equal as semantic versions (build metadata included) when both parse, else byte for byte.
bool same_version(std::string_view signed_text, std::string_view announced_text) {
  const auto signed_parsed = semver::parse(without_leading_v(signed_text));
  const auto announced_parsed = semver::parse(without_leading_v(announced_text));
  // So "v1.2.0" and "1.2.0" are equal; if either side fails to parse, the raw texts, prefixes
  // included, must match exactly.
  if (signed_parsed && announced_parsed) return *signed_parsed == *announced_parsed;
  return signed_text == announced_text;
}

}  // namespace

Result<void> check_signed_version(std::string_view trusted_comment,
                                  std::string_view announced_version) {
  const auto signed_text = signed_version(trusted_comment);
  if (!signed_text || same_version(*signed_text, announced_version)) return {};
  return fail(fmt::format(
      "The update was signed for version {} but the update endpoint announced version {}. The "
      "endpoint response may have been tampered with to force installing a different release.",
      *signed_text, announced_version));
}

}  // namespace brelm::shell::updater
