#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/url/url.hpp"

namespace brelm {

inline constexpr std::chrono::seconds PROBE_TIMEOUT{3};

// One socket address a host resolved to.
struct ResolvedAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};

// The socket addresses of a host and port, in the order to try them; none when the host does not
// resolve.
using Resolver =
    std::function<std::vector<ResolvedAddress>(const std::string& host, std::uint16_t port)>;

// The system's resolver (getaddrinfo), in the order it gives, IPv4 and IPv6 alike.
std::vector<ResolvedAddress> system_resolver(const std::string& host, std::uint16_t port);

// True when a TCP connection to the address's host and port (its explicit port, else its scheme's
// default) can be opened; nothing is sent. Each resolved address gets up to PROBE_TIMEOUT, so this
// runs only on the program's own worker threads. Tests give their own resolver.
bool is_reachable(const url::Url& address, const Resolver& resolve = system_resolver);

}  // namespace brelm
