#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelm::semver {

// A Semantic Versioning 2.0.0 version. Identifiers keep their exact text, so a numeric
// pre-release identifier may be longer than any integer type and still compares by value.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release{};  // the dot-separated identifiers after '-'
  std::vector<std::string> build{};        // the dot-separated identifiers after '+'

  // Equal exactly when the normal forms are the same text, which is also what <=> says.
  friend bool operator==(const Version&, const Version&) = default;
};

// Precedence as Semantic Versioning 2.0.0 defines it, then build metadata as a tiebreak, so
// that two versions compare equal only when they are identical.
std::strong_ordering operator<=>(const Version& a, const Version& b);

class ParseError {
 public:
  explicit ParseError(std::string message) : message_(std::move(message)) {}

  // One line of English naming what is wrong, e.g. "empty identifier in pre-release".
  [[nodiscard]] const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Strict grammar: no leading 'v', no surrounding white space, no leading zeros in numbers.
std::expected<Version, ParseError> parse(std::string_view text);

// Normal form: major.minor.patch, then "-pre.release" and "+build.metadata" when present.
std::string to_string(const Version& version);

}  // namespace brelm::semver
