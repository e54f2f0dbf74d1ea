/*
 * Checks is_white_space against ICU's White_Space property for every code point. It then tests
 * trim_white_space and is_blank on each white space character, on look-alikes that are not white
 * space, on empty text and on malformed bytes. trim_white_space returns a view into the input's
 * own bytes.
 */
#include "base/text/white_space.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

#include "base/text/utf8.hpp"

namespace brelm::text {
namespace {

// The 25 code points with the White_Space property, used to build the trimming cases.
constexpr char32_t white_space_list[] = {
    U'\u0009', U'\u000A', U'\u000B', U'\u000C', U'\u000D', U'\u0020', U'\u0085',
    U'\u00A0', U'\u1680', U'\u2000', U'\u2001', U'\u2002', U'\u2003', U'\u2004',
    U'\u2005', U'\u2006', U'\u2007', U'\u2008', U'\u2009', U'\u200A', U'\u2028',
    U'\u2029', U'\u202F', U'\u205F', U'\u3000',
};

std::string utf8_of(char32_t code_point) {
  std::string out;
  append_utf8(out, code_point);
  return out;
}

TEST(WhiteSpace, MatchesUnicodeWhiteSpaceProperty) {
  // Surrogates are included here, since the predicate takes a code point rather than an encoding.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_white_space(c) != u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) {
      FAIL() << std::hex << "U+" << static_cast<std::uint32_t>(c);
    }
  }
}

TEST(WhiteSpace, TrimsEachWhiteSpaceCharacterAtEitherEnd) {
  for (const char32_t c : white_space_list) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<std::uint32_t>(c));
    const std::string w = utf8_of(c);
    EXPECT_EQ(trim_white_space(w + "a b"), "a b");
    EXPECT_EQ(trim_white_space("a b" + w), "a b");
    // Runs at both ends are removed, while the white space between é and 中 stays.
    EXPECT_EQ(trim_white_space(w + w + "é" + w + "中" + w + w), "é" + w + "中");
    EXPECT_TRUE(is_blank(w));
    EXPECT_TRUE(is_blank(w + " " + w));
  }
}

TEST(WhiteSpace, KeepsLookAlikesThatAreNotWhiteSpace) {
  struct Case {
    const char* input;
    const char* trimmed;
  };
  // No row is blank. The last row shows ideographic and no-break space trimmed, with trimming
  // stopping at the zero width space.
  const Case cases[] = {
      {"\u200B", "\u200B"},                  // zero width space
      {"\uFEFF", "\uFEFF"},                  // byte order mark
      {"\u180E", "\u180E"},                  // Mongolian vowel separator, no longer white space
      {"\u200C\u200D", "\u200C\u200D"},      // zero width (non-)joiner
      {" \u200Bx\u200B ", "\u200Bx\u200B"},  // white space trimmed up to them
      {"\u2060", "\u2060"},                  // word joiner
      {"\u3000\u00A0\u200B", "\u200B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.input), c.trimmed) << c.input;
    EXPECT_FALSE(is_blank(c.input)) << c.input;
  }
}

TEST(WhiteSpace, EmptyAndBlankTexts) {
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n\u3000"));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(WhiteSpace, TrimmingViewsTheSameBytes) {
  const std::string_view text = "  abc\u2003";
  const auto trimmed = trim_white_space(text);
  // The result starts two bytes into the input, and the three-byte em space at the end is dropped.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 3U);
}

TEST(WhiteSpace, MalformedBytesStopTrimmingWithoutReadingPastTheEnds) {
  // A malformed byte stops trimming at that end. E2 80 at the end starts a three-byte character,
  // and trimming must not read past the text to finish it.
  EXPECT_EQ(trim_white_space(" \x80 "), "\x80");
  EXPECT_EQ(trim_white_space(" \xE2\x80"), "\xE2\x80");
  EXPECT_EQ(trim_white_space("\x80\x80\x80\x80\x80 "), "\x80\x80\x80\x80\x80");
  EXPECT_FALSE(is_blank("\xFF"));
}

}  // namespace
}  // namespace brelm::text
