/*
 * Tests origin patterns and the glob matcher. OriginPattern::parse accepts a scheme, a host and an
 * optional port with at most a trailing slash, and keeps the text as given; anything else is
 * refused with a message that quotes the input. matches compares the scheme, the host and the
 * effective port of a parsed address, ignoring path, query and fragment. The glob cases show '*'
 * matching any run, including an empty one, '?' matching exactly one character, and case-sensitive
 * comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/capabilities.hpp"
#include "shell/core/glob.hpp"
#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using testing::parse;

// IPv4 and bracketed IPv6 hosts with ports are accepted, and text() returns the input unchanged,
// trailing slash included.
TEST(OriginPattern, AcceptsSchemeHostAndPort) {
  for (const char* text :
       {"https://app.brelm.test", "https://app.brelm.test/", "http://dev.brelm.test:9000",
        "http://127.0.0.1:8080/", "http://[::1]:9000"}) {
    auto pattern = OriginPattern::parse(text);
    ASSERT_TRUE(pattern) << text << ": " << pattern.error().message;
    EXPECT_EQ(pattern->text(), text);
  }
}

// Refused forms include paths and double slashes, wildcards in host or port, user info, query,
// fragment, pattern syntax, a missing scheme or host, an empty text, non-network schemes, a space
// in the host and a port above 65535.
TEST(OriginPattern, RefusesAnythingBeyondAnOrigin) {
  for (const char* text :
       {"https://app.brelm.test/path", "https://app.brelm.test//", "https://*.brelm.test",
        "https://app.brelm.test:*", "https://user@app.brelm.test", "https://user:pw@app.brelm.test",
        "https://app.brelm.test?x=1", "https://app.brelm.test/?x", "https://app.brelm.test#top",
        "https://app.brelm.test/(.*)", "https://{app}.brelm.test", "app.brelm.test", "", "https://",
        "data:text/html,x", "file:///tmp", "shell://localhost", "https://a b.test",
        "https://app.brelm.test:99999"}) {
    auto pattern = OriginPattern::parse(text);
    EXPECT_FALSE(pattern) << '"' << text << '"';
    // The message is checked only when parse failed, so a wrongly accepted text gives one failure
    // and does not also read error().
    if (!pattern) {
      EXPECT_NE(pattern.error().message.find(text), std::string::npos);
    }
  }
}

TEST(OriginPattern, WithoutAPortMatchesOnlyTheDefaultPort) {
  auto pattern = OriginPattern::parse("https://app.brelm.test");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(pattern->matches(parse("https://app.brelm.test/any/path?q=1#f")));
  // 443 is the https default port, so an explicit :443 matches a pattern with no port.
  EXPECT_TRUE(pattern->matches(parse("https://app.brelm.test:443/")));
  EXPECT_FALSE(pattern->matches(parse("https://app.brelm.test:444/")));
  EXPECT_FALSE(pattern->matches(parse("http://app.brelm.test/")));
  EXPECT_FALSE(pattern->matches(parse("https://other.brelm.test/")));
  EXPECT_FALSE(pattern->matches(parse("data:text/html,x")));
}

TEST(OriginPattern, WithAPortMatchesOnlyThatPort) {
  auto pattern = OriginPattern::parse("http://dev.brelm.test:9000");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(pattern->matches(parse("http://dev.brelm.test:9000/x")));
  // With an explicit port, an address that uses the default port does not match.
  EXPECT_FALSE(pattern->matches(parse("http://dev.brelm.test/x")));
  EXPECT_FALSE(pattern->matches(parse("http://dev.brelm.test:9001/x")));
}

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

// Each case is a pattern, a text and whether they should match.
TEST_P(Glob, Matches) {
  EXPECT_EQ(detail::glob_matches(GetParam().pattern, GetParam().text), GetParam().matches)
      << GetParam().pattern << " ~ " << GetParam().text;
}

// "" and "*" both match the empty text, and "*?" does not, because '?' needs one character. "a*bc"
// against "abcbc" needs the star to take "bc" past the first "bc", and "**" behaves like "*".
INSTANTIATE_TEST_SUITE_P(
    Labels, Glob,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                      GlobCase{"main", "main2", false}, GlobCase{"main", "", false},
                      GlobCase{"", "", true}, GlobCase{"*", "", true},
                      GlobCase{"*", "anything", true}, GlobCase{"doc-*", "doc-", true},
                      GlobCase{"doc-*", "doc-12", true}, GlobCase{"doc-*", "doc", false},
                      GlobCase{"*-view", "a-b-view", true}, GlobCase{"a*b*c", "axxbyyc", true},
                      GlobCase{"a*b*c", "axxbyy", false}, GlobCase{"a*bc", "abcbc", true},
                      GlobCase{"?", "x", true}, GlobCase{"?", "", false},
                      GlobCase{"m??n", "main", true}, GlobCase{"m??n", "man", false},
                      GlobCase{"**", "x", true}, GlobCase{"*?", "", false}));

}  // namespace
}  // namespace brelm::shell
