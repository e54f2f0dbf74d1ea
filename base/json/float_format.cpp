/*
 * Formats a double with the shortest digits that read back as the same value. shortest_digits
 * splits std::to_chars' scientific output into a sign, a digit string and an exponent k, where the
 * value is 0.digits × 10^k. format_float then chooses a plain, a leading-zero or a scientific
 * layout from k.
 */
#include "base/json/float_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace brelm::json {
namespace {

constexpr int max_plain_exponent = 16;
constexpr int min_fraction_exponent = -5;

struct ShortestDigits {
  bool negative;
  std::string digits;
  int exponent;  // value = 0.digits × 10^exponent
};

ShortestDigits shortest_digits(double value) {
  // Scientific form without a precision gives the shortest round-tripping digits, already split
  // from the exponent: "-d.ddde+XX".
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::scientific);
  std::string_view chars(buffer.data(), written.ptr);

  ShortestDigits result{false, {}, 0};
  if (chars.starts_with('-')) {
    result.negative = true;
    chars.remove_prefix(1);
  }
  const auto e = chars.find('e');
  result.digits += chars.front();
  // This skips the first digit and the point. When 'e' sits at index 1, there is a single digit
  // and no point to skip.
  if (e > 1) result.digits += chars.substr(2, e - 2);

  std::string_view exponent = chars.substr(e + 1);
  if (exponent.starts_with('+')) exponent.remove_prefix(1);
  int scientific_exponent = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), scientific_exponent);
  // d.ddd × 10^e equals 0.dddd × 10^(e+1). For 2.5, to_chars gives "2.5e+00", so the digits are
  // "25" and k is 1.
  result.exponent = scientific_exponent + 1;
  return result;
}

}  // namespace

std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

  const auto [negative, digits, k] = shortest_digits(value);
  const auto count = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  if (k > 0 && k <= max_plain_exponent) {
    // For 1000.0 the digits are "1" and k is 4, so three zeros are padded and then ".0" is added.
    if (count <= k) {
      out += digits;
      out.append(static_cast<std::size_t>(k - count), '0');
      out += ".0";
    } else {
      // For 2.5, k is 1, so the point goes after the first of the digits "25".
      out.append(digits, 0, static_cast<std::size_t>(k));
      out += '.';
      out.append(digits, static_cast<std::size_t>(k));
    }
  } else if (k > min_fraction_exponent && k <= 0) {
    out += "0.";
    // For 0.001, to_chars gives "1e-03", so k is -2: "0." is followed by two zeros and then "1".
    out.append(static_cast<std::size_t>(-k), '0');
    out += digits;
  } else {
    out += digits.front();
    if (count > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    // The scientific exponent is k - 1. For 1e-7, k is -6.
    out += std::to_string(k - 1);
  }
  return out;
}

}  // namespace brelm::json
