/*
 * Converts between IPv6 address text and eight 16-bit groups. parse_ipv6 reads the text in one
 * pass, writing hex groups in order and remembering where "::" stood. A dotted IPv4 ending goes to
 * parse_ipv4_tail, which fills the next two groups. At the end, the groups written after "::" are
 * moved to the end of the address. append_ipv6 writes lower-case hex without leading zeros and
 * shows the first longest run of two or more zero groups as "::".
 */
#include <cstddef>
#include <utility>

#include "base/url/hex_digit.hpp"
#include "base/url/ip_address.hpp"

namespace brelm::url::detail {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the dotted IPv4 tail ("::ffff:1.2.3.4") into two groups starting at `group_index`.
bool parse_ipv4_tail(std::string_view input, std::size_t& pointer, Ipv6Address& address,
                     std::size_t& group_index) {
  // Two groups must still be free, so the tail can start at group 6 at the latest.
  if (group_index > 6) {
    return false;
  }
  int numbers_seen = 0;
  while (pointer < input.size()) {
    if (numbers_seen > 0) {
      // Each number after the first needs a '.' before it, and a fifth number fails.
      if (input[pointer] != '.' || numbers_seen >= 4) {
        return false;
      }
      ++pointer;
    }
    if (pointer >= input.size() || !is_digit(input[pointer])) {
      return false;
    }
    // -1 means no digit has been read yet, so a 0 followed by another digit is a leading zero and
    // fails, while a lone "0" is allowed.
    int value = -1;
    while (pointer < input.size() && is_digit(input[pointer])) {
      const int digit = input[pointer] - '0';
      if (value == 0) {
        return false;  // no leading zeros
      }
      value = value < 0 ? digit : value * 10 + digit;
      if (value > 255) {
        return false;
      }
      ++pointer;
    }
    // Two octets share a group: in a group that began at zero, "1.2" gives 1 and then 1 * 0x100 +
    // 2 = 0x0102.
    address.groups[group_index] =
        static_cast<std::uint16_t>(address.groups[group_index] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) {
      ++group_index;
    }
  }
  // This succeeds only when the input ends right after the fourth number, because any byte after
  // it fails the '.' check above.
  return numbers_seen == 4;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address;
  std::size_t group_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') {
      return std::nullopt;
    }
    pointer += 2;
    // A leading "::" leaves group 0 at zero and marks group 1 as the place where compressed zeros
    // go.
    compress = ++group_index;
  }
  while (pointer < input.size()) {
    if (group_index == 8) {
      return std::nullopt;
    }
    if (input[pointer] == ':') {
      if (compress) {
        return std::nullopt;
      }
      ++pointer;
      compress = ++group_index;
      continue;
    }
    int value = 0;
    std::size_t length = 0;
    // At most four hex digits make a group; a fifth digit ends the loop and then fails as an
    // unexpected byte.
    while (length < 4 && pointer < input.size() && hex_value(input[pointer]) >= 0) {
      value = value * 0x10 + hex_value(input[pointer]);
      ++pointer;
      ++length;
    }
    if (pointer < input.size() && input[pointer] == '.') {
      if (length == 0) {
        return std::nullopt;
      }
      // The digits just read were the first IPv4 number, so the pointer is rewound to read them
      // again in decimal.
      pointer -= length;
      if (!parse_ipv4_tail(input, pointer, address, group_index)) {
        return std::nullopt;
      }
      break;
    }
    if (pointer < input.size() && input[pointer] == ':') {
      ++pointer;
      // A ':' after a group must be followed by more text, so a trailing single ':' fails.
      if (pointer == input.size()) {
        return std::nullopt;
      }
    } else if (pointer < input.size()) {
      return std::nullopt;
    }
    address.groups[group_index] = static_cast<std::uint16_t>(value);
    ++group_index;
  }
  if (compress) {
    // For "1::2", groups 0 and 2 are written, compress is 2 and group_index is 3, so one swap
    // moves group 2 to group 7.
    std::size_t swaps = group_index - *compress;
    group_index = 7;
    while (group_index != 0 && swaps > 0) {
      std::swap(address.groups[group_index], address.groups[*compress + swaps - 1]);
      --group_index;
      --swaps;
    }
  } else if (group_index != 8) {
    return std::nullopt;
  }
  return address;
}

void append_ipv6(std::string& out, const Ipv6Address& address) {
  // The first longest run of zero groups, if longer than one, becomes "::".
  std::optional<std::size_t> compress;
  // Starting at 1 means a lone zero group is never compressed, and the strict '>' below keeps the
  // first of several equal-length runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t end = i;
    while (end < 8 && address.groups[end] == 0) {
      ++end;
    }
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end == i ? i + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // The run is written as one ':', or two at the start, and the ':' written after the previous
      // group completes the pair: 1,0,0,2,0,0,0,3 becomes "1:0:0:2::3".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    const std::uint16_t group = address.groups[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int nibble = (group >> shift) & 0xF;
      // Leading zero nibbles are skipped, but the last nibble always prints, so a zero group is
      // written as "0".
      if (nibble != 0 || started || shift == 0) {
        out += kHex[nibble];
        started = true;
      }
    }
    if (i != 7) {
      out += ':';
    }
  }
}

}  // namespace brelm::url::detail
