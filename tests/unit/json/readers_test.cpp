/*
 * Tests the readers that pull typed values out of parsed JSON. read_i64 and read_string accept one
 * kind and otherwise return an error naming what they found. Their optional forms take a pointer
 * and treat null or a JSON null as no value. member looks up a name only in objects. A wrong kind
 * gives an "invalid type" error, while an integer out of range gives an "invalid value" error.
 */
#include "base/json/readers.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support.hpp"

namespace brelm::json {
namespace {

TEST(ReadI64, AcceptsIntegersInRangeAndNamesEverythingElse) {
  struct Case {
    std::string_view json_text;
    std::expected<std::int64_t, std::string> result;
  };
  // Integers above the i64 maximum count as an invalid value, because they are integers. Any float
  // is an invalid type even when whole. 1e3 is described through its double, 1000.0.
  const Case cases[] = {
      {"5", 5},
      {"-3", -3},
      {"0", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808",
       std::unexpected("invalid value: integer `9223372036854775808`, expected i64")},
      {"18446744073709551615",
       std::unexpected("invalid value: integer `18446744073709551615`, expected i64")},
      {"2.5", std::unexpected("invalid type: floating point `2.5`, expected i64")},
      {"5.0", std::unexpected("invalid type: floating point `5.0`, expected i64")},
      {"1e3", std::unexpected("invalid type: floating point `1000.0`, expected i64")},
      {R"("5")", std::unexpected(R"(invalid type: string "5", expected i64)")},
      {"null", std::unexpected("invalid type: null, expected i64")},
      {"true", std::unexpected("invalid type: boolean `true`, expected i64")},
      {"[5]", std::unexpected("invalid type: sequence, expected i64")},
      {R"({"a":5})", std::unexpected("invalid type: map, expected i64")},
  };
  for (const auto& c : cases) {
    // std::expected equality compares which side is held and then its content, so each case checks
    // the error wording too.
    EXPECT_EQ(read_i64(parsed(c.json_text)), c.result) << c.json_text;
  }
}

TEST(ReadI64, OptionalTakesAbsentAndNullAsNothing) {
  using Result = std::expected<std::optional<std::int64_t>, std::string>;
  // A null pointer stands for an absent member, so the optional readers can take member's result
  // directly.
  EXPECT_EQ(read_optional_i64(nullptr), Result(std::nullopt));
  const auto null = parsed("null");
  EXPECT_EQ(read_optional_i64(&null), Result(std::nullopt));
  const auto five = parsed("5");
  EXPECT_EQ(read_optional_i64(&five), Result(5));
  const auto text = parsed(R"("x")");
  // A present value of the wrong kind fails with the same text that read_i64 gives.
  EXPECT_EQ(error_of(read_optional_i64(&text)), R"(invalid type: string "x", expected i64)");
}

TEST(ReadString, AcceptsOnlyStrings) {
  EXPECT_EQ(read_string(parsed(R"("a\"b")")), R"(a"b)");
  EXPECT_EQ(read_string(parsed(R"("")")), "");
  EXPECT_EQ(error_of(read_string(parsed("5"))), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(error_of(read_string(parsed("null"))), "invalid type: null, expected a string");
  EXPECT_EQ(error_of(read_string(parsed("{}"))), "invalid type: map, expected a string");
}

TEST(ReadString, OptionalTakesAbsentAndNullAsNothing) {
  using Result = std::expected<std::optional<std::string>, std::string>;
  EXPECT_EQ(read_optional_string(nullptr), Result(std::nullopt));
  const auto null = parsed("null");
  EXPECT_EQ(read_optional_string(&null), Result(std::nullopt));
  const auto text = parsed(R"("é")");
  EXPECT_EQ(read_optional_string(&text), Result("é"));
  const auto flag = parsed("false");
  EXPECT_EQ(error_of(read_optional_string(&flag)),
            "invalid type: boolean `false`, expected a string");
}

TEST(Member, FindsMembersOfObjectsOnly) {
  const auto object = parsed(R"({"id":7,"label":null,"":1})");
  ASSERT_NE(member(object, "id"), nullptr);
  EXPECT_EQ(*member(object, "id"), 7);
  ASSERT_NE(member(object, "label"), nullptr);
  EXPECT_TRUE(member(object, "label")->is_null());
  ASSERT_NE(member(object, ""), nullptr);
  // Lookup is exact and case-sensitive, and the empty name is an ordinary member.
  EXPECT_EQ(member(object, "Id"), nullptr);
  EXPECT_EQ(member(object, "missing"), nullptr);
  // Arrays, null and strings give nullptr rather than an error, even when they contain the name.
  EXPECT_EQ(member(parsed(R"(["id"])"), "id"), nullptr);
  EXPECT_EQ(member(parsed("null"), "id"), nullptr);
  EXPECT_EQ(member(parsed(R"("id")"), "id"), nullptr);
}

}  // namespace
}  // namespace brelm::json
