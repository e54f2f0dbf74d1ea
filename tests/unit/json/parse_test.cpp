/*
 * Checks parse, which turns JSON text into an nlohmann::json value or a one-line error. The tests
 * cover how numbers choose integer or float types, how repeated and reordered object names are
 * kept, which texts are refused, how messages locate a fault, and the nesting limit. Good texts go
 * through parsed and failures through error_of, both from support.hpp, so an unexpected outcome
 * fails a comparison instead of touching a missing value.
 */
#include "base/json/parse.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/text/utf8.hpp"
#include "support.hpp"

namespace brelm::json {
namespace {

using Type = nlohmann::json::value_t;

TEST(Parse, NumbersWithoutFractionOrExponentThatFitAreIntegers) {
  struct Case {
    std::string_view text;
    Type type;
  };
  // Non-negative integers become number_unsigned, and negative ones number_integer, -0 included. A
  // value outside both 64-bit ranges falls back to a double. Any fraction or exponent forces a
  // double even when the value is whole.
  const Case cases[] = {
      {"0", Type::number_unsigned},
      {"-0", Type::number_integer},
      {"5", Type::number_unsigned},
      {"-3", Type::number_integer},
      {"9223372036854775807", Type::number_unsigned},
      {"9223372036854775808", Type::number_unsigned},
      {"18446744073709551615", Type::number_unsigned},
      {"-9223372036854775808", Type::number_integer},
      {"18446744073709551616", Type::number_float},
      {"-9223372036854775809", Type::number_float},
      {"1.0", Type::number_float},
      {"100.0", Type::number_float},
      {"1e2", Type::number_float},
      {"1E2", Type::number_float},
      {"-0.0", Type::number_float},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsed(c.text).type(), c.type) << c.text;
  }
  EXPECT_EQ(parsed("18446744073709551615").get<std::uint64_t>(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parsed("-9223372036854775808").get<std::int64_t>(),
            std::numeric_limits<std::int64_t>::min());
  // 18446744073709551616 is 2 to the 64th power, which a double holds exactly, so the equality
  // involves no rounding.
  EXPECT_EQ(parsed("18446744073709551616").get<double>(), 18446744073709551616.0);
}

TEST(Parse, ObjectsHoldMembersInByteOrderAndKeepTheLastRepeatedName) {
  const auto value = parsed(R"({"b":1,"a":2,"B":3,"é":4,"a":5,"":6,"a":{"x":7}})");
  std::string names;
  // Iteration follows byte order of the keys: the empty key comes first, uppercase B sorts before
  // lowercase letters, and the two-byte é sorts last.
  for (auto it = value.begin(); it != value.end(); ++it) names += "[" + it.key() + "]";
  EXPECT_EQ(names, "[][B][a][b][é]");
  // Seven members with three uses of "a" leave five names, and the last "a" wins.
  EXPECT_EQ(value.size(), 5U);
  EXPECT_EQ(value.at("a"), nlohmann::json({{"x", 7}}));

  const auto nested = parsed(R"({"m":{"k":[1]},"m":{"k":[2],"z":0}})");
  // A repeated name replaces the earlier value whole instead of merging, so k is [2], not [1,2].
  EXPECT_EQ(nested.at("m"), nlohmann::json({{"k", {2}}, {"z", 0}}));
}

TEST(Parse, ReadsStringsAndSurroundingWhiteSpace) {
  EXPECT_EQ(parsed(" \t\r\n\"caf\\u00e9 \\ud83d\\ude00\\n\" \n"), "café 😀\n");
  EXPECT_EQ(parsed("[true,false,null,{}]"),
            nlohmann::json({true, false, nullptr, nlohmann::json::object()}));
}

TEST(Parse, RejectsBadTextsWithOneLineMessages) {
  // The embedded NUL case passes its length explicitly, since otherwise the view would end at the
  // NUL. The other cases cover syntax faults, trailing content, numbers beyond double range, lone
  // or reversed surrogates, raw tabs, overlong and surrogate UTF-8, and stray bytes.
  const std::string_view bad_texts[] = {
      "",
      "   ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "{'a':1}",
      "{a:1}",
      "1 2",
      "[1]\n[2]",
      "01",
      "+1",
      ".5",
      "1.",
      "1e",
      "1e400",
      "-1e400",
      "NaN",
      "Infinity",
      "nul",
      "// comment\n1",
      "\"unterminated",
      "\"tab\there\"",
      "\"\\ud800\"",
      "\"\\udc00\\ud800\"",
      "\"\\x41\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xFF\"",
      std::string_view("\"a\0b\"", 5),
      "\n\n[1,\n2,\n",
  };
  for (const auto text : bad_texts) {
    const auto result = parse(text);
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_TRUE(result.error().starts_with("invalid JSON")) << result.error();
    // Each message must be one line of valid UTF-8 even when it quotes malformed input.
    EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
    EXPECT_TRUE(text::is_valid_utf8(result.error())) << result.error();
  }
}

TEST(Parse, MessagesSayWhere) {
  const auto result = parse("{\"a\":\n  [1,]}");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("invalid JSON at line 2, column 6: ")) << result.error();
  EXPECT_EQ(error_of(parse("1e400")), "invalid JSON: number overflow parsing '1e400'");
  // The bytes quoted from a malformed text come out as U+FFFD.
  const auto malformed = error_of(parse("\"\xFF\""));
  EXPECT_TRUE(malformed.ends_with("last read: '\"\uFFFD'")) << malformed;
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(Parse, RefusesNestingDeeperThanTheLimit) {
  // max_nesting_depth levels are accepted and one more is refused; the expected message puts the
  // limit at 128.
  EXPECT_TRUE(parse(nested_arrays(max_nesting_depth)).has_value());
  EXPECT_EQ(error_of(parse(nested_arrays(max_nesting_depth + 1))),
            "invalid JSON: nested deeper than 128 levels");

  std::string objects;
  // The loop runs max_nesting_depth + 1 times, one object past the limit.
  for (std::size_t i = 0; i <= max_nesting_depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(max_nesting_depth + 1, '}');
  EXPECT_FALSE(parse(objects).has_value());

  // Far too deep for anything that walks values recursively.
  EXPECT_FALSE(parse(nested_arrays(1'000'000)).has_value());
  // Brackets that are never closed must still come back as an error.
  EXPECT_FALSE(parse(std::string(1'000'000, '[')).has_value());
}

}  // namespace
}  // namespace brelm::json
