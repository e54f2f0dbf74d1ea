/*
 * Parses and prints IPv4 hosts in the forms browsers accept. ends_in_a_number decides whether a
 * domain must be an address at all. parse_ipv4 splits the text on dots into up to four parts,
 * reads each with parse_ipv4_number in decimal, octal or hex, and lets the last part fill all the
 * remaining low bytes. append_ipv4 prints the result as four dotted decimal bytes.
 */
#include <cstdint>

#include "base/url/ip_address.hpp"

namespace brelm::url::detail {

namespace {

// Anything past this cannot be a valid part; capping keeps arbitrarily long digit runs from
// overflowing while still telling "too large" apart from "valid".
constexpr std::uint64_t kPartCap = std::uint64_t{1} << 40;

// Digits not allowed in the radix give -1, so '8' fails in octal and 'a' fails in decimal.
int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < radix ? value : -1;
}

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) {
    return std::nullopt;
  }
  int radix = 10;
  // With nothing after "0x" the loop never runs, so "0x" reads as 0.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = digit_value(c, radix);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Every valid part is below 2^32, so capping at 2^40 still marks the part as too large, and
    // value * 16 + 15 stays far from overflowing.
    if (value > kPartCap) {
      value = kPartCap;
    }
  }
  return value;
}

bool all_decimal_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  // One trailing dot is ignored; a lone "." is not a number.
  if (!domain.empty() && domain.back() == '.') {
    domain.remove_suffix(1);
    if (domain.empty()) {
      return false;
    }
  }
  const auto last_dot = domain.rfind('.');
  const std::string_view last =
      last_dot == std::string_view::npos ? domain : domain.substr(last_dot + 1);
  // Beyond plain decimal, any form parse_ipv4_number accepts counts, such as "0x1f" or "017". An
  // empty last label, as in "a..", does not count.
  if (!last.empty() && all_decimal_digits(last)) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<Ipv4Address> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.' && input.size() > 1) {
    input.remove_suffix(1);
  }
  std::uint64_t numbers[4] = {};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find('.', start);
    // With no dot left, substr gets npos and takes the rest of the input.
    const auto part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // A fifth part makes the whole address invalid.
    if (count == 4) {
      return std::nullopt;
    }
    const auto number = parse_ipv4_number(part);
    if (!number) {
      return std::nullopt;
    }
    numbers[count++] = *number;
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) {
      return std::nullopt;
    }
  }
  const std::uint64_t last = numbers[count - 1];
  // The last part fills the bytes left over: below 2^32 with one part and below 2^8 with four. For
  // "1.65536", two parts allow up to 2^24, and the result is 1.1.0.0.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
    return std::nullopt;
  }
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    // The first part goes into the top byte and each later part into the next byte down.
    address += numbers[i] << (8 * (3 - i));
  }
  return Ipv4Address{static_cast<std::uint32_t>(address)};
}

void append_ipv4(std::string& out, Ipv4Address address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Bytes are printed from the highest to the lowest, with a dot between them.
    out += std::to_string((address.value >> shift) & 0xFF);
    if (shift != 0) {
      out += '.';
    }
  }
}

}  // namespace brelm::url::detail
