/*
 * Tests check_signed_version, which compares the version in a signature's trusted comment with the
 * one the update endpoint announced. Every row fits one rule. Fields are split at tabs only, and
 * the first field starting with "version:" counts. Leading v's are dropped from both texts, and
 * the rest must be equal as text. A comment without a version field is accepted.
 */
#include "shell/components/updater/verify/signed_version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brelm::shell::updater {
namespace {

struct VersionCase {
  std::string_view trusted_comment;
  std::string_view announced;
  bool accepted;
  const char* why;
};

constexpr VersionCase version_cases[] = {
    {"timestamp:1\tversion:0.4.0", "0.4.0", true, "the announced version"},
    {"version:0.4.0\ttimestamp:1\tfile:brelm.tar.gz", "0.4.0", true, "first field"},
    {"version:vv0.4.0", "0.4.0", true, "every leading v dropped from the signed version"},
    {"version:0.4.0", "v0.4.0", true, "and from the announced one"},
    {"version:0.4.0-rc.1+7", "0.4.0-rc.1+7", true, "pre-release and build metadata alike"},
    {"timestamp:1\tfile:brelm.tar.gz", "0.4.0", true, "no version field"},
    {"", "0.4.0", true, "empty comment"},
    {"timestamp:1 version:0.4.1", "0.4.0", true, "fields are split at tabs only"},
    {"release-version:0.4.1", "0.4.0", true, "the field must begin with version:"},
    {"version:latest", "latest", true, "not versions, but the same text"},
    {"version:0.4.1", "0.4.0", false, "another patch"},
    {"version:0.4.0-rc.1", "0.4.0", false, "a pre-release of the announced version"},
    {"version:0.4.0+2", "0.4.0", false, "build metadata counts"},
    {"version:0.4.0+2", "0.4.0+02", false, "build metadata compares as text"},
    {"version:latest", "0.4.0", false, "not a version"},
    {"version:v0.4.0", "0.4", false, "the announced text is not a version either"},
    {"version:", "0.4.0", false, "empty version"},
    {"version:0.4.1\tversion:0.4.0", "0.4.0", false, "the first version field counts"},
};

TEST(SignedVersion, MustMatchTheAnnouncedVersionWhenTheCommentNamesOne) {
  for (const auto& c : version_cases) {
    // Only acceptance is compared here; the refusal text is checked separately.
    const auto checked = check_signed_version(c.trusted_comment, c.announced);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.why;
  }
}

TEST(SignedVersion, TheRefusalNamesBothTextsUnchangedSignedFirst) {
  const auto checked = check_signed_version("timestamp:1\tversion:v0.4.1", "v0.4.0");
  ASSERT_FALSE(checked.has_value());
  // Both texts appear as given, leading v included, with the signed one first.
  EXPECT_EQ(checked.error().message,
            "The update was signed for version v0.4.1 but the update endpoint announced version "
            "v0.4.0. The endpoint response may have been tampered with to force installing a "
            "different release.");
}

}  // namespace
}  // namespace brelm::shell::updater
