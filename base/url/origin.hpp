#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/url/host.hpp"

namespace brelm::url {

// Who a URL belongs to for same-origin checks: (scheme, host, port) for http, https, ws, wss
// and ftp, otherwise an opaque origin equal only to itself and its copies.
class Origin {
 public:
  // Each call gives a new identity that no other origin shares.
  static Origin make_opaque();
  // `port` is the explicit port, or nothing when the URL left it at the scheme's default.
  static Origin make_tuple(std::string scheme, Host host, std::optional<std::uint16_t> port);

  bool is_opaque() const { return std::holds_alternative<OpaqueIdentity>(value_); }

  // Empty, nothing and nothing for an opaque origin.
  std::string_view scheme() const;
  const Host* host() const;
  // The explicit port, or the scheme's default when none was written.
  std::optional<std::uint16_t> port() const;

  // "scheme://host[:port]", the port only when not the default; "null" when opaque.
  std::string serialize() const;

  friend bool operator==(const Origin&, const Origin&) = default;

 private:
  struct OpaqueIdentity {
    std::uint64_t id;
    friend bool operator==(const OpaqueIdentity&, const OpaqueIdentity&) = default;
  };
  struct Tuple {
    std::string scheme;
    Host host;
    // With the default applied, so ":443" written out or left out compares equal.
    std::optional<std::uint16_t> port;
    friend bool operator==(const Tuple&, const Tuple&) = default;
  };

  explicit Origin(std::variant<OpaqueIdentity, Tuple> value) : value_(std::move(value)) {}

  std::variant<OpaqueIdentity, Tuple> value_;
};

}  // namespace brelm::url
