/*
 * Tests format_float, which writes a double with the fewest digits that read back exactly. A table
 * fixes the layout rules. A seeded random sweep then checks that every finite output parses back
 * to the identical double.
 */
#include "base/json/float_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "base/json/parse.hpp"

namespace brelm::json {
namespace {

TEST(FormatFloat, LaysOutTheShortestDigits) {
  struct Case {
    double value;
    std::string_view text;
  };
  // In these cases the plain decimal layout holds from 1e-5 up to just below 1e16. Beyond that,
  // 1e16 and 1e-6 switch to an exponent with no plus sign and no leading zeros. Whole numbers in
  // the plain layout gain .0 so they still read back as floats, and NaN and the infinities take
  // fixed words.
  const Case cases[] = {
      {2.5, "2.5"},
      {3.0, "3.0"},
      {100.0, "100.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1234567890123456.7, "1234567890123456.8"},
      {1e16, "1e16"},
      {12345678901234567.0, "1.2345678901234568e16"},
      {1e21, "1e21"},
      {-1e21, "-1e21"},
      {1.5e300, "1.5e300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {0.1, "0.1"},
      {0.000123, "0.000123"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {-1e-7, "-1e-7"},
      {1.2345e-10, "1.2345e-10"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_float(c.value), c.text);
  }
}

TEST(FormatFloat, ReadsBackAsTheSameDouble) {
  // A fixed seed makes every run draw the same values, so a failure can be repeated.
  std::mt19937_64 random(20240601);
  // Arbitrary bit patterns mostly land far from 1 and take the scientific layout; powers drawn
  // around 1 exercise the plain ones.
  std::uniform_real_distribution<double> decimal_exponent(-8.0, 20.0);
  for (int i = 0; i < 20'000; ++i) {
    const double around_one = std::pow(10.0, decimal_exponent(random));
    // Raw bit patterns can be NaN or infinite, and the next line skips those because JSON cannot
    // hold them.
    for (const double value : {std::bit_cast<double>(random()), around_one, -around_one}) {
      if (!std::isfinite(value)) continue;
      const std::string text = format_float(value);
      const auto back = parse(text);
      // Comparing bit patterns tells -0.0 apart from 0.0. is_number_float catches a text that
      // reads back as an integer.
      if (!back || !back->is_number_float() ||
          std::bit_cast<std::uint64_t>(back->get<double>()) !=
              std::bit_cast<std::uint64_t>(value)) {
        // Hexfloat prints the exact bits of the expected double.
        FAIL() << text << " does not read back as " << std::hexfloat << value;
      }
    }
  }
}

}  // namespace
}  // namespace brelm::json
