#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace brelm::url {

// An ASCII domain as the parser normalised it (lower case, IDNA applied).
struct DomainName {
  std::string ascii;
  friend bool operator==(const DomainName&, const DomainName&) = default;
};

struct Ipv4Address {
  std::uint32_t value = 0;
  friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

struct Ipv6Address {
  std::array<std::uint16_t, 8> groups{};
  friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

// The host of a non-special URL: kept as written, percent-encoded where needed.
struct OpaqueHost {
  std::string text;
  friend bool operator==(const OpaqueHost&, const OpaqueHost&) = default;
};

// "file:///x" and "sc://" have a host that is present but empty.
struct EmptyHost {
  friend bool operator==(const EmptyHost&, const EmptyHost&) = default;
};

class Host {
 public:
  using Value = std::variant<DomainName, Ipv4Address, Ipv6Address, OpaqueHost, EmptyHost>;
  // In the order of Value's alternatives.
  enum class Kind { Domain, Ipv4, Ipv6, Opaque, Empty };

  explicit Host(Value value) : value_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }

  // Text form as it appears in an href: IPv6 in brackets, IPv4 dotted.
  std::string serialize() const;
  void append_serialized(std::string& out) const;

  // Hosts of different kinds never compare equal, even when their text matches.
  friend bool operator==(const Host&, const Host&) = default;

 private:
  Value value_;
};

}  // namespace brelm::url
