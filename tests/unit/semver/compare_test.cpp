/*
 * Checks that semver::Version's comparison operators order parsed versions by Semantic Versioning
 * precedence and, beyond it, give build metadata and hand-built values a total order that agrees
 * with ==.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "base/semver/version.hpp"

namespace brelm::semver {
namespace {

Version parsed(std::string_view text) {
  auto version = parse(text);
  // gtest evaluates the streamed message only on failure, so error() is read only then; the
  // default Version lets the loop go on after a bad text.
  EXPECT_TRUE(version.has_value()) << text << ": " << version.error().message();
  return version.value_or(Version{});
}

struct Pair {
  std::string_view lower;
  std::string_view higher;
};

// Every pair is strictly ascending; identifiers too long for 64 bits still compare by numeric
// value, and non-numeric identifiers compare in ASCII order, so B sorts before a and - before 0.
constexpr Pair kAscendingPairs[] = {
    // Core numbers compare by value, not as text.
    {"1.9.0", "1.10.0"},
    {"2.0.0", "10.0.0"},
    {"1.2.3", "1.2.4"},
    {"1.2.99", "1.3.0"},
    {"18446744073709551614.0.0", "18446744073709551615.0.0"},
    // The precedence chain from Semantic Versioning 2.0.0, item 11.
    {"1.0.0-alpha", "1.0.0-alpha.1"},
    {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
    {"1.0.0-alpha.beta", "1.0.0-beta"},
    {"1.0.0-beta", "1.0.0-beta.2"},
    {"1.0.0-beta.2", "1.0.0-beta.11"},
    {"1.0.0-beta.11", "1.0.0-rc.1"},
    {"1.0.0-rc.1", "1.0.0"},
    // Pre-release details.
    {"0.3.0-rc.1", "0.3.0"},
    {"1.0.0-rc.1+build.9", "1.0.0"},
    {"1.0.0-99", "1.0.0-9a"},
    {"1.0.0-B", "1.0.0-a"},
    {"1.0.0--", "1.0.0-0a"},
    {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"},
    {"1.0.0", "1.0.1-alpha"},
    // Build metadata only decides between otherwise equal versions.
    {"0.3.0", "0.3.0+2"},
    {"1.0.0+zzz", "1.0.1"},
    {"1.0.0-alpha+zzz", "1.0.0-alpha.1"},
    {"1.0.0+1", "1.0.0+01"},
    {"1.0.0+0", "1.0.0+00"},
    {"1.0.0+01", "1.0.0+2"},
    {"1.0.0+9", "1.0.0+10"},
    {"1.0.0+000000000000000000000001", "1.0.0+2"},
    {"1.0.0+99999999999999999999999", "1.0.0+100000000000000000000000"},
    {"1.0.0+99", "1.0.0+a"},
    {"1.0.0+99", "1.0.0+-"},
    {"1.0.0+a", "1.0.0+a.b"},
    {"1.0.0+a.9", "1.0.0+a.b"},
    {"1.0.0+B", "1.0.0+a"},
    {"1.0.0+a.b", "1.0.0+b"},
};

TEST(SemverCompare, AscendingPairsOrderBothWays) {
  for (const auto& [lower_text, higher_text] : kAscendingPairs) {
    SCOPED_TRACE(testing::Message() << lower_text << " < " << higher_text);
    const auto lower = parsed(lower_text);
    const auto higher = parsed(higher_text);
    // Each operator is checked in both directions, so a <=> that disagreed with == or < would fail
    // here.
    EXPECT_EQ(lower <=> higher, std::strong_ordering::less);
    EXPECT_EQ(higher <=> lower, std::strong_ordering::greater);
    EXPECT_NE(lower, higher);
    EXPECT_LT(lower, higher);
    EXPECT_GT(higher, lower);
  }
}

TEST(SemverCompare, SameTextIsEqual) {
  for (const std::string_view text :
       {"0.0.0", "1.0.0-alpha.1", "1.0.0+01", "1.0.0-rc.1+build.007.x-y", "1.0.0+0000"}) {
    SCOPED_TRACE(text);
    const auto a = parsed(text);
    const auto b = parsed(text);
    EXPECT_EQ(a <=> b, std::strong_ordering::equal);
    EXPECT_EQ(a, b);
  }
}

// Hand-built versions can hold texts that parse() rejects; the order must stay total and agree
// with == for them too.
TEST(SemverCompare, HandBuiltLeadingZerosStayDistinct) {
  // 01 sorts after 1, whose value it shares, yet before 2: value decides first, and only a tie
  // falls to the spelling.
  const Version plain{.major = 1, .pre_release = {"1"}};
  const Version padded{.major = 1, .pre_release = {"01"}};
  EXPECT_EQ(plain <=> padded, std::strong_ordering::less);
  EXPECT_NE(plain, padded);
  EXPECT_EQ((padded <=> Version{.major = 1, .pre_release = {"2"}}), std::strong_ordering::less);
}

}  // namespace
}  // namespace brelm::semver
