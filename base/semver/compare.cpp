#include <algorithm>
#include <string_view>

#include "base/semver/version.hpp"

namespace brelm::semver {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Digit runs may be longer than any integer type, so their values compare as text: fewer
// significant digits is smaller, then digit by digit. Equal values fall back to the number of
// leading zeros so that different texts never compare equal.
std::strong_ordering compare_digit_runs(std::string_view a, std::string_view b) {
  const auto a_zeros = std::min(a.find_first_not_of('0'), a.size());
  const auto b_zeros = std::min(b.find_first_not_of('0'), b.size());
  const auto a_value = a.substr(a_zeros);
  const auto b_value = b.substr(b_zeros);
  if (const auto order = a_value.size() <=> b_value.size(); order != 0) {
    return order;
  }
  if (const auto order = a_value <=> b_value; order != 0) {
    return order;
  }
  return a_zeros <=> b_zeros;
}

// Pre-release and build identifiers share one rule: digit runs below anything else, by value;
// the rest byte by byte. Parsed pre-release numbers never have leading zeros, so there the
// tiebreak never applies.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    return compare_digit_runs(a, b);
  }
  if (a_numeric != b_numeric) {
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return a <=> b;
}

// A list that runs out while equal so far ranks lower.
std::strong_ordering compare_identifier_lists(const std::vector<std::string>& a,
                                              const std::vector<std::string>& b) {
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                compare_identifiers);
}

std::strong_ordering compare_pre_releases(const std::vector<std::string>& a,
                                          const std::vector<std::string>& b) {
  // A release ranks above every pre-release of itself.
  if (a.empty() != b.empty()) {
    return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  return compare_identifier_lists(a, b);
}

}  // namespace

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (const auto order = a.major <=> b.major; order != 0) {
    return order;
  }
  if (const auto order = a.minor <=> b.minor; order != 0) {
    return order;
  }
  if (const auto order = a.patch <=> b.patch; order != 0) {
    return order;
  }
  if (const auto order = compare_pre_releases(a.pre_release, b.pre_release); order != 0) {
    return order;
  }
  return compare_identifier_lists(a.build, b.build);
}

}  // namespace brelm::semver
