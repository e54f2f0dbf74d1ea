/*
 * Checks that parse splits a version string into three numbers plus dot-separated pre-release and
 * build identifiers. It also checks that to_string writes a parsed or hand-built Version back to
 * the same text, and that each malformed input is refused with an exact message. Successful parses
 * are read through the result's value accessors and failures through error().message(), so the
 * wording of every message is pinned down here.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/semver/version.hpp"

namespace brelm::semver {
namespace {

using Identifiers = std::vector<std::string>;

TEST(SemverParse, ReadsEveryPart) {
  const auto version = parse("1.22.333-rc.1.x-y+build.007.-");
  // The streamed message is built only when the assertion fails, which is exactly when error()
  // holds something.
  ASSERT_TRUE(version.has_value()) << version.error().message();
  EXPECT_EQ(version->major, 1U);
  EXPECT_EQ(version->minor, 22U);
  EXPECT_EQ(version->patch, 333U);
  // A hyphen is an ordinary identifier character, so "x-y" stays whole; only a dot splits
  // identifiers, and a plus ends the pre-release.
  EXPECT_EQ(version->pre_release, (Identifiers{"rc", "1", "x-y"}));
  // Build identifiers keep leading zeros ("007") and may be a lone hyphen; the failure table shows
  // numeric pre-release identifiers get no such leeway.
  EXPECT_EQ(version->build, (Identifiers{"build", "007", "-"}));
}

TEST(SemverParse, BuildWithoutPreRelease) {
  const auto version = parse("0.0.0+a-b");
  ASSERT_TRUE(version.has_value()) << version.error().message();
  EXPECT_TRUE(version->pre_release.empty());
  EXPECT_EQ(version->build, (Identifiers{"a-b"}));
}

TEST(SemverParse, LargestNumbers) {
  // Each field accepts this value; the failure table shows that one more is refused with a message
  // naming this bound.
  const auto version = parse("18446744073709551615.18446744073709551615.18446744073709551615");
  ASSERT_TRUE(version.has_value()) << version.error().message();
  EXPECT_EQ(version->major, 18446744073709551615U);
  EXPECT_EQ(version->patch, 18446744073709551615U);
}

TEST(SemverParse, RoundTripsThroughToString) {
  for (const std::string_view text :
       {"0.0.0", "1.2.3", "10.20.30", "1.0.0-0", "1.0.0-0a.0.1", "1.0.0--", "1.0.0-alpha-beta.1",
        "1.0.0+01.0", "1.0.0-rc.1+build.007.-", "1.0.0-99999999999999999999",
        "18446744073709551615.0.0"}) {
    SCOPED_TRACE(text);
    const auto version = parse(text);
    ASSERT_TRUE(version.has_value()) << version.error().message();
    // The text must come back byte for byte, so nothing is normalised;
    // "1.0.0-99999999999999999999" shows a numeric pre-release identifier is kept as text rather
    // than bounded like the three main numbers.
    EXPECT_EQ(to_string(*version), text);
  }
}

TEST(SemverParse, ToStringOfHandBuiltVersion) {
  // Omitted fields keep their defaults, so a major of 1 alone prints "1.0.0", and build
  // identifiers follow "+" joined by dots.
  EXPECT_EQ(to_string(Version{.major = 4, .minor = 5, .patch = 6}), "4.5.6");
  EXPECT_EQ(to_string(Version{.major = 1, .build = {"a", "2"}}), "1.0.0+a.2");
  EXPECT_EQ(to_string(Version{.pre_release = {"x"}, .build = {"y"}}), "0.0.0-x+y");
}

struct Failure {
  std::string_view text;
  std::string_view message;
};

// The entries show the parser reports the first fault it meets reading left to right: "1.2.3-+b"
// fails on the empty pre-release before the build part is read. A byte it cannot print as a
// character is given in hex.
constexpr Failure kFailures[] = {
    {"", "empty version"},
    {"1", "missing minor version number"},
    {"1.", "missing minor version number"},
    {"1.2", "missing patch version number"},
    {"1.2.", "missing patch version number"},
    {"1..3", "unexpected character '.' in minor version number"},
    {"1.2.3.4", "unexpected character '.' in patch version number"},
    {"v1.2.3", "unexpected character 'v' in major version number"},
    {"1x.2.3", "unexpected character 'x' in major version number"},
    {"-1.2.3", "unexpected character '-' in major version number"},
    {" 1.2.3", "unexpected character ' ' in major version number"},
    {"1.2.3 ", "unexpected character ' ' in patch version number"},
    {"01.2.3", "leading zero in major version number"},
    {"1.00.3", "leading zero in minor version number"},
    {"1.2.03", "leading zero in patch version number"},
    {"18446744073709551616.0.0", "major version number is larger than 18446744073709551615"},
    {"0.99999999999999999999.0", "minor version number is larger than 18446744073709551615"},
    {"1.2.3-", "empty identifier in pre-release"},
    {"1.2.3-+b", "empty identifier in pre-release"},
    {"1.2.3-a..b", "empty identifier in pre-release"},
    {"1.2.3-a.", "empty identifier in pre-release"},
    {"1.2.3-01", "leading zero in numeric pre-release identifier '01'"},
    {"1.2.3-a.00", "leading zero in numeric pre-release identifier '00'"},
    {"1.2.3-a_b", "unexpected character '_' in pre-release"},
    {"1.2.3-\xC3\xA9", "unexpected character byte 0xC3 in pre-release"},
    {"1.2.3+", "empty identifier in build metadata"},
    {"1.2.3+a..b", "empty identifier in build metadata"},
    {"1.2.3-a+", "empty identifier in build metadata"},
    {"1.2.3+a+b", "unexpected character '+' in build metadata"},
    {"1.2.3+a\n", "unexpected character byte 0x0A in build metadata"},
};

TEST(SemverParse, RejectsWithMessageNamingTheFault) {
  for (const auto& [text, message] : kFailures) {
    SCOPED_TRACE(testing::Message() << '"' << text << '"');
    const auto version = parse(text);
    // to_string(*version) is evaluated only if a value came back, that is, only when this
    // assertion fails.
    ASSERT_FALSE(version.has_value()) << to_string(*version);
    EXPECT_EQ(version.error().message(), message);
  }
}

}  // namespace
}  // namespace brelm::semver
