/*
 * Validates an RFC 3339 date-time in one left-to-right pass. A small Reader tracks the offset it
 * has reached, consumes fixed-width numbers and single accepted characters, and reports the offset
 * where the text stopped matching. check_rfc3339 drives it through the date, the separator, the
 * time, an optional fraction and the zone, and returns the first failure it meets. The only check
 * across fields is the day against the length of the month in the year read.
 */
#include "shell/components/updater/rfc3339.hpp"

#include <fmt/format.h>

namespace brelm::shell::updater {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the text from left to right; each step fails with what it expected where.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads exactly `digits` digits, so "2024-5-01" fails at the dash rather than reading 5 as the
  // month. The range is checked only after all digits are read: "13" reads 13 and fails with "the
  // month is out of range".
  std::expected<int, std::string> number(std::size_t digits, int low, int high,
                                         std::string_view what) {
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      if (at_ >= text_.size()) return std::unexpected(std::string("premature end of input"));
      if (!is_digit(text_[at_])) return std::unexpected(unexpected_character());
      value = value * 10 + (text_[at_++] - '0');
    }
    if (value < low || value > high) {
      return std::unexpected(fmt::format("the {} is out of range", what));
    }
    return value;
  }

  std::expected<void, std::string> expect(std::string_view accepted) {
    if (at_ >= text_.size()) return std::unexpected(std::string("premature end of input"));
    // Searching a set of characters lets one call accept either case of a letter ("Tt") or either
    // sign ("+-").
    if (accepted.find(text_[at_]) == std::string_view::npos) {
      return std::unexpected(unexpected_character());
    }
    ++at_;
    return {};
  }

  bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool next_is_digit() const { return at_ < text_.size() && is_digit(text_[at_]); }
  void skip() { ++at_; }
  bool done() const { return at_ == text_.size(); }

  std::string unexpected_character() const {
    return fmt::format("invalid character at offset {}", at_);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool is_leap_year(int year) {
  // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` is already 1..12 because number() checked it. February 2023 gives 28, so "2023-02-29"
  // fails; February 2024 gives 29.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::expected<void, std::string> check_rfc3339(std::string_view text) {
  Reader reader(text);
  // Number failures carry a plain message and are wrapped here; the results of expect() already
  // have the return type and are returned as they are.
  auto failed = [](std::string message) { return std::unexpected(std::move(message)); };

  const auto year = reader.number(4, 0, 9999, "year");
  if (!year) return failed(year.error());
  if (auto dash = reader.expect("-"); !dash) return dash;
  const auto month = reader.number(2, 1, 12, "month");
  if (!month) return failed(month.error());
  if (auto dash = reader.expect("-"); !dash) return dash;
  const auto day = reader.number(2, 1, 31, "day");
  if (!day) return failed(day.error());
  if (*day > days_in_month(*year, *month)) return failed("the day is out of range for the month");

  if (auto separator = reader.expect("Tt"); !separator) return separator;
  if (auto hour = reader.number(2, 0, 23, "hour"); !hour) return failed(hour.error());
  if (auto colon = reader.expect(":"); !colon) return colon;
  if (auto minute = reader.number(2, 0, 59, "minute"); !minute) return failed(minute.error());
  if (auto colon = reader.expect(":"); !colon) return colon;
  // 60 is a leap second.
  if (auto second = reader.number(2, 0, 60, "second"); !second) return failed(second.error());
  // The fraction is optional but needs at least one digit, of any count (".5", ".123456");
  // "12:30:00." fails at the offset just past the dot.
  if (reader.next_is('.')) {
    reader.skip();
    if (!reader.next_is_digit()) return failed(reader.unexpected_character());
    while (reader.next_is_digit()) reader.skip();
  }

  if (reader.next_is('Z') || reader.next_is('z')) {
    reader.skip();
  } else {
    if (auto sign = reader.expect("+-"); !sign) return sign;
    // Offset hours are limited to 0..23, so "+24:00" is refused.
    if (auto hours = reader.number(2, 0, 23, "offset hour"); !hours) return failed(hours.error());
    if (auto colon = reader.expect(":"); !colon) return colon;
    if (auto minutes = reader.number(2, 0, 59, "offset minute"); !minutes) {
      return failed(minutes.error());
    }
  }
  // Text after a valid zone, as in "...Zx", fails at its first character.
  if (!reader.done()) return failed(reader.unexpected_character());
  return {};
}

}  // namespace brelm::shell::updater
