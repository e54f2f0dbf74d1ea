#include "shell/components/updater/verify/base64.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/minisign_tool.hpp"

namespace brelm::shell::updater {
namespace {

struct DecodeCase {
  std::string_view text;
  std::string_view bytes_or_error;
  bool decodes;
};

constexpr DecodeCase decode_cases[] = {
    {"", "", true},
    {"QQ==", "A", true},
    {"QUI=", "AB", true},
    {"QUJD", "ABC", true},
    {"QUJDRA==", "ABCD", true},
    {"+/+/", "\xFB\xFF\xBF", true},
    // Outside the standard alphabet: white space, the URL-safe symbols, non-ASCII.
    {"QUJD\n", "Invalid symbol 10, offset 4.", false},
    {"QU JD", "Invalid symbol 32, offset 2.", false},
    {"QUJ-", "Invalid symbol 45, offset 3.", false},
    {"QUJ_", "Invalid symbol 95, offset 3.", false},
    {"QU\xC3\xA9", "Invalid symbol 195, offset 2.", false},
    // The first fault met wins: a bad byte before a bad length or padding.
    {"Q!JDR", "Invalid symbol 33, offset 1.", false},
    {"Q!", "Invalid symbol 33, offset 1.", false},
    // '=' where padding cannot begin: the first or second place of a group.
    {"====", "Invalid symbol 61, offset 0.", false},
    {"=QUJ", "Invalid symbol 61, offset 0.", false},
    {"Q===", "Invalid symbol 61, offset 1.", false},
    {"QUJD=", "Invalid symbol 61, offset 4.", false},
    {"QUJD====", "Invalid symbol 61, offset 4.", false},
    {"QUJDR===", "Invalid symbol 61, offset 5.", false},
    // Whatever follows padding beyond its group is named as the padding's first '='.
    {"SGVsbA===", "Invalid symbol 61, offset 6.", false},
    {"QQ===", "Invalid symbol 61, offset 2.", false},
    {"QQ=A", "Invalid symbol 61, offset 2.", false},
    {"QQ==QUJD", "Invalid symbol 61, offset 2.", false},
    {"QQ==\n", "Invalid symbol 61, offset 2.", false},
    {"QUI=\n", "Invalid symbol 61, offset 3.", false},
    {"QUI=!", "Invalid symbol 61, offset 3.", false},
    // One symbol left over holds six bits, no whole byte.
    {"Q", "Invalid input length: 1", false},
    {"QUJDR", "Invalid input length: 5", false},
    // Padding missing or too short for the last group.
    {"QQ", "Invalid padding", false},
    {"QUI", "Invalid padding", false},
    {"QQ=", "Invalid padding", false},
    {"SGVsbA", "Invalid padding", false},
    {"SGVsbA=", "Invalid padding", false},
    // Bits past the data must be zero, or two texts would stand for the same bytes.
    {"QR==", "Invalid last symbol 82, offset 1.", false},
    {"QUJ=", "Invalid last symbol 74, offset 2.", false},
    {"QUJDRB==", "Invalid last symbol 66, offset 5.", false},
};

TEST(Base64, DecodesCanonicalTextAndNamesTheFirstFault) {
  for (const auto& c : decode_cases) {
    const auto decoded = decode_base64(c.text);
    if (c.decodes) {
      ASSERT_TRUE(decoded.has_value()) << c.text << ": " << decoded.error().message;
      EXPECT_EQ(*decoded, c.bytes_or_error) << c.text;
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.text;
      EXPECT_EQ(decoded.error().message, c.bytes_or_error) << c.text;
    }
  }
}

TEST(Base64, ReadsWhatLibsodiumWritesAtEveryLengthOfTheLastGroup) {
  std::string bytes;
  for (int length = 0; length < 100; ++length) {
    const std::string text = test_support::base64(bytes);
    const auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message;
    EXPECT_EQ(*decoded, bytes) << text;
    bytes.push_back(static_cast<char>(length * 37 + 11));
  }
}

}  // namespace
}  // namespace brelm::shell::updater
