/*
 * Tests the UTF-8 helpers. is_valid_utf8 is checked against a table, and every scalar value is
 * encoded and then decoded from both ends. Scalar values are counted, and the tests cover how
 * malformed bytes decode and are replaced. A decoder returns a value and a byte length, and gives
 * U+FFFD with length 1 for a malformed byte, so a loop over the text moves one byte on.
 */
#include "base/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brelm::text {
namespace {

struct ValidityCase {
  std::string_view bytes;
  bool valid;
  const char* why;
};

// The valid rows sit at the smallest and largest value of each sequence length and on either side
// of the surrogates. The invalid rows cover overlong forms, surrogates, values above U+10FFFF,
// bytes never used, stray continuation bytes and sequences cut short.
constexpr ValidityCase validity_cases[] = {
    {"", true, "empty"},
    {"plain ASCII", true, "ASCII"},
    {std::string_view("\0", 1), true, "NUL is a scalar value"},
    {"\x7F", true, "largest one-byte value"},
    {"\xC2\x80", true, "smallest two-byte value"},
    {"\xC3\xA9", true, "e with acute accent"},
    {"\xDF\xBF", true, "largest two-byte value"},
    {"\xE0\xA0\x80", true, "smallest three-byte value"},
    {"\xED\x9F\xBF", true, "U+D7FF, just below the surrogates"},
    {"\xEE\x80\x80", true, "U+E000, just above the surrogates"},
    {"\xEF\xBF\xBF", true, "U+FFFF"},
    {"\xF0\x90\x80\x80", true, "smallest four-byte value"},
    {"\xF0\x9F\x98\x80", true, "emoji"},
    {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
    {"\xC0\x80", false, "overlong NUL"},
    {"\xC0\xAF", false, "overlong slash"},
    {"\xC1\xBF", false, "overlong two-byte form of U+007F"},
    {"\xE0\x80\x80", false, "overlong three-byte NUL"},
    {"\xE0\x9F\xBF", false, "overlong three-byte form of U+07FF"},
    {"\xF0\x80\x80\x80", false, "overlong four-byte NUL"},
    {"\xF0\x8F\xBF\xBF", false, "overlong four-byte form of U+FFFF"},
    {"\xED\xA0\x80", false, "high surrogate U+D800"},
    {"\xED\xBF\xBF", false, "low surrogate U+DFFF"},
    {"\xED\xA0\xBD\xED\xB8\x80", false, "surrogate pair encoded separately (CESU-8)"},
    {"\xF4\x90\x80\x80", false, "U+110000"},
    {"\xF5\x80\x80\x80", false, "lead byte F5"},
    {"\xF7\xBF\xBF\xBF", false, "U+1FFFFF"},
    {"\xF8\x88\x80\x80\x80", false, "five-byte form"},
    {"\xFE", false, "byte FE"},
    {"\xFF", false, "byte FF"},
    {"\x80", false, "lone continuation byte"},
    {"a\xBF", false, "continuation byte after ASCII"},
    {"\xC3", false, "two-byte sequence cut short"},
    {"\xE2\x82", false, "three-byte sequence cut short"},
    {"\xF0\x9F\x98", false, "four-byte sequence cut short"},
    {"a\xE2\x82"
     "b",
     false, "cut short inside the text"},
    {"\xC3\xA9\xC3", false, "cut short after a valid character"},
    {"\xE2\x28\xA1", false, "second byte not a continuation"},
    {"\xF0\x9F\x28\x80", false, "third byte not a continuation"},
};

TEST(Utf8, Validity) {
  for (const auto& c : validity_cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.why;
  }
}

TEST(Utf8, EveryScalarValueEncodesDecodesAndValidates) {
  std::string encoded;
  // 0x10FFFF is the last scalar value; char32_t holds at least 32 bits, so c reaches 0x110000 and
  // the loop ends.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates U+D800 to U+DFFF are not scalar values and have no UTF-8 form, so the loop jumps
    // straight to U+E000.
    if (c == 0xD800) c = 0xE000;
    // The buffer is reused, so it is cleared for each value to hold a single character.
    encoded.clear();
    append_utf8(encoded, c);
    // For one character, both decoders must read the whole encoding and give back the same value.
    const auto front = decode_front(encoded);
    const auto back = decode_back(encoded);
    // One assertion per value would make this loop slow; report only the first value that fails.
    if (!is_valid_utf8(encoded) || front.value != c || front.length != encoded.size() ||
        back.value != c || back.length != encoded.size()) {
      // FAIL returns from the test, so only the first bad value is reported.
      FAIL() << std::hex << "U+" << static_cast<std::uint32_t>(c);
    }
  }
}

TEST(Utf8, CountsScalarValues) {
  struct Case {
    std::string_view text;
    std::size_t count;
  };
  // Scalar values are counted, not bytes or graphemes: e plus a combining accent counts 2, and an
  // embedded NUL counts 1.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9", 1},          // é
      {"\xE4\xB8\xAD", 1},      // 中
      {"\xF0\x9F\x98\x80", 1},  // emoji
      {"e\xCC\x81", 2},         // e + combining acute accent
      {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", 5},
      {std::string_view("a\0b", 3), 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_scalar_values(c.text), c.count) << c.text;
  }
}

TEST(Utf8, DecodesAtBothEnds) {
  // é is two bytes, x one and the emoji four, so front decoding takes 2 bytes and back decoding
  // takes 4.
  const std::string_view text = "\xC3\xA9x\xF0\x9F\x98\x80";
  EXPECT_EQ(decode_front(text).value, U'\u00E9');
  EXPECT_EQ(decode_front(text).length, 2U);
  EXPECT_EQ(decode_back(text).value, U'\U0001F600');
  EXPECT_EQ(decode_back(text).length, 4U);
}

TEST(Utf8, MalformedBytesDecodeAsOneByteReplacementCharacters) {
  // Each is malformed at its first byte: a lone continuation byte, an overlong NUL, a surrogate, a
  // value above U+10FFFF, a cut-short sequence and a byte never used.
  const std::string_view cases[] = {"\x80",     "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xE2\x82", "\xFF"};
  for (const auto bytes : cases) {
    EXPECT_EQ(decode_front(bytes).value, replacement_character);
    EXPECT_EQ(decode_front(bytes).length, 1U);
    EXPECT_EQ(decode_back(bytes).value, replacement_character);
    EXPECT_EQ(decode_back(bytes).length, 1U);
  }
  // A valid sequence followed by stray continuation bytes: the end is malformed, not the
  // sequence.
  EXPECT_EQ(decode_back("\xC3\xA9\x80").value, replacement_character);
  EXPECT_EQ(decode_back("\xC3\xA9\x80").length, 1U);
}

TEST(Utf8, ReplacesMalformedBytes) {
  EXPECT_EQ(to_valid_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(to_valid_utf8(""), "");
  EXPECT_EQ(to_valid_utf8("a\xFF"
                          "b"),
            "a\uFFFD"
            "b");
  // A two-byte cut-short sequence becomes two replacement characters, one per byte, matching
  // one-byte decoding.
  EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\uFFFD\uFFFD");
  // The overlong pair C0 80 gives two replacement characters, and the valid é after it is kept as
  // it was.
  EXPECT_EQ(to_valid_utf8("\xC0\x80\xC3\xA9"), "\uFFFD\uFFFD\xC3\xA9");
}

}  // namespace
}  // namespace brelm::text
