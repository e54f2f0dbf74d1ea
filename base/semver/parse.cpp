/*
 * Parses strict Semantic Versioning text into a Version by consuming a string_view from the front.
 * Each take_ helper removes what it accepts from `rest` and leaves it at the first character it
 * could not use, so the next helper or the final check can name that character. Major and minor
 * must each be followed by a dot; patch may be followed by a '-' pre-release and then a '+' build
 * part, and anything left over is an error. The first failure stops parsing and comes back as a
 * ParseError whose message fail formats.
 */
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

#include "base/semver/version.hpp"

namespace brelm::semver {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Control characters and bytes outside ASCII would break the one-line message, so they show as
// their code instead.
std::string describe(char c) {
  // Going through unsigned char makes bytes from 0x80 up compare above 0x7f instead of as negative
  // chars, so a char of -1 shows as "byte 0xFF".
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) {
    return fmt::format("'{}'", c);
  }
  return fmt::format("byte 0x{:02X}", byte);
}

template <typename... Args>
std::unexpected<ParseError> fail(fmt::format_string<Args...> format, Args&&... args) {
  return std::unexpected(ParseError(fmt::format(format, std::forward<Args>(args)...)));
}

template <typename Predicate>
std::string_view take_while(std::string_view& rest, Predicate accept) {
  // find_if_not returns the end when every character is accepted, so the length is then the whole
  // of `rest`.
  const auto length =
      static_cast<std::size_t>(std::ranges::find_if_not(rest, accept) - rest.begin());
  const auto taken = rest.substr(0, length);
  rest.remove_prefix(length);
  return taken;
}

bool take(std::string_view& rest, char expected) {
  if (rest.empty() || rest.front() != expected) {
    return false;
  }
  rest.remove_prefix(1);
  return true;
}

std::expected<std::uint64_t, ParseError> take_number(std::string_view& rest,
                                                     std::string_view name) {
  const auto digits = take_while(rest, is_digit);
  if (digits.empty()) {
    if (rest.empty()) {
      return fail("missing {} version number", name);
    }
    return fail("unexpected character {} in {} version number", describe(rest.front()), name);
  }
  // A lone "0" is accepted, while "01" is rejected.
  if (digits.size() > 1 && digits.front() == '0') {
    return fail("leading zero in {} version number", name);
  }
  std::uint64_t value = 0;
  // The digits hold only '0' to '9' and are not empty, so the only way from_chars fails here is a
  // value out of range, such as "18446744073709551616".
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{}) {
    return fail("{} version number is larger than {}", name,
                std::numeric_limits<std::uint64_t>::max());
  }
  return value;
}

// Leaves `rest` at the first character that cannot continue the identifiers.
std::expected<std::vector<std::string>, ParseError> take_identifiers(std::string_view& rest,
                                                                     std::string_view part) {
  std::vector<std::string> identifiers;
  do {
    const auto identifier = take_while(rest, is_identifier_char);
    if (identifier.empty()) {
      // This separates an empty identifier, as in "1.0.0-", "1.0.0-a..b" or "1.0.0-+x", from a
      // character that may not appear at all, as in "1.0.0-a$".
      if (rest.empty() || rest.front() == '.' || rest.front() == '+') {
        return fail("empty identifier in {}", part);
      }
      return fail("unexpected character {} in {}", describe(rest.front()), part);
    }
    identifiers.emplace_back(identifier);
  } while (take(rest, '.'));
  return identifiers;
}

std::expected<std::vector<std::string>, ParseError> take_pre_release(std::string_view& rest) {
  auto identifiers = take_identifiers(rest, "pre-release");
  if (!identifiers) {
    return identifiers;
  }
  for (const auto& identifier : *identifiers) {
    // Only all-digit identifiers are checked for leading zeros, so "01" fails while "0", "0a" and
    // "00a" pass.
    if (identifier.size() > 1 && identifier.front() == '0' &&
        std::ranges::all_of(identifier, is_digit)) {
      return fail("leading zero in numeric pre-release identifier '{}'", identifier);
    }
  }
  // take_identifiers stopped at a character that is neither an identifier character nor a dot;
  // only '+' may follow, starting the build metadata.
  if (!rest.empty() && rest.front() != '+') {
    return fail("unexpected character {} in pre-release", describe(rest.front()));
  }
  return identifiers;
}

std::expected<std::vector<std::string>, ParseError> take_build(std::string_view& rest) {
  auto identifiers = take_identifiers(rest, "build metadata");
  // Build identifiers may have leading zeros, but nothing may follow them.
  if (identifiers && !rest.empty()) {
    return fail("unexpected character {} in build metadata", describe(rest.front()));
  }
  return identifiers;
}

// Reads "<number>." and names the number that follows when the dot is missing.
std::expected<std::uint64_t, ParseError> take_number_and_dot(std::string_view& rest,
                                                             std::string_view name,
                                                             std::string_view next_name) {
  auto number = take_number(rest, name);
  if (!number) {
    return number;
  }
  // Input such as "1" reports the missing minor number rather than a fault in the major one.
  if (rest.empty()) {
    return fail("missing {} version number", next_name);
  }
  // For "1x" this gives "unexpected character 'x' in major version number".
  if (!take(rest, '.')) {
    return fail("unexpected character {} in {} version number", describe(rest.front()), name);
  }
  return number;
}

}  // namespace

std::expected<Version, ParseError> parse(std::string_view text) {
  // Empty input gets its own message instead of "missing major version number".
  if (text.empty()) {
    return fail("empty version");
  }
  std::string_view rest = text;
  Version version;

  const auto major = take_number_and_dot(rest, "major", "minor");
  if (!major) {
    return std::unexpected(major.error());
  }
  const auto minor = take_number_and_dot(rest, "minor", "patch");
  if (!minor) {
    return std::unexpected(minor.error());
  }
  const auto patch = take_number(rest, "patch");
  if (!patch) {
    return std::unexpected(patch.error());
  }
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;

  // After a successful pre-release, `rest` is either empty or starts with '+', which the next step
  // consumes.
  if (take(rest, '-')) {
    auto pre_release = take_pre_release(rest);
    if (!pre_release) {
      return std::unexpected(pre_release.error());
    }
    version.pre_release = std::move(*pre_release);
  }
  if (take(rest, '+')) {
    auto build = take_build(rest);
    if (!build) {
      return std::unexpected(build.error());
    }
    version.build = std::move(*build);
  }
  // The pre-release and build helpers already reject trailing characters, so this is reached only
  // when the patch number is followed by something other than '-' or '+', as in "1.2.3x".
  if (!rest.empty()) {
    return fail("unexpected character {} in patch version number", describe(rest.front()));
  }
  return version;
}

}  // namespace brelm::semver
