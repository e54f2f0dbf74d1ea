/*
 * Builds and reads origins: either a tuple of scheme, host and port, or an opaque identity taken
 * from a process-wide counter. The accessors return empty values for an opaque origin.
 */
#include "base/url/origin.hpp"

#include <atomic>

#include "base/url/scheme.hpp"

namespace brelm::url {

Origin Origin::make_opaque() {
  // fetch_add gives each caller a distinct value even across threads, and only distinctness
  // matters here, so relaxed ordering is enough.
  static std::atomic<std::uint64_t> next_id{1};
  return Origin(OpaqueIdentity{next_id.fetch_add(1, std::memory_order_relaxed)});
}

Origin Origin::make_tuple(std::string scheme, Host host, std::optional<std::uint16_t> port) {
  // Storing the default when no port was given makes origins with and without an explicit default
  // port compare equal.
  const auto effective_port = port ? port : detail::default_port(detail::classify_scheme(scheme));
  return Origin(Tuple{std::move(scheme), std::move(host), effective_port});
}

std::string_view Origin::scheme() const {
  const auto* tuple = std::get_if<Tuple>(&value_);
  return tuple ? std::string_view(tuple->scheme) : std::string_view();
}

const Host* Origin::host() const {
  const auto* tuple = std::get_if<Tuple>(&value_);
  return tuple ? &tuple->host : nullptr;
}

std::optional<std::uint16_t> Origin::port() const {
  const auto* tuple = std::get_if<Tuple>(&value_);
  return tuple ? tuple->port : std::nullopt;
}

std::string Origin::serialize() const {
  const auto* tuple = std::get_if<Tuple>(&value_);
  if (!tuple) {
    return "null";
  }
  std::string out = tuple->scheme;
  out += "://";
  tuple->host.append_serialized(out);
  // Since the tuple holds the default port, the port is printed only when it differs from that
  // default.
  if (tuple->port && tuple->port != detail::default_port(detail::classify_scheme(tuple->scheme))) {
    out += ':';
    out += std::to_string(*tuple->port);
  }
  return out;
}

}  // namespace brelm::url
