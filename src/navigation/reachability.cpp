/*
 * Answers whether a host and port accept a TCP connection, without sending anything. is_reachable
 * strips IPv6 brackets, takes the explicit or scheme-default port, and asks the resolver for
 * addresses. It tries each address in turn with a non-blocking connect bounded by PROBE_TIMEOUT,
 * stopping at the first that connects. system_resolver copies getaddrinfo's results into
 * fixed-size ResolvedAddress values so the list can be freed at once.
 */
#include "src/navigation/reachability.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/file/unique_fd.hpp"

namespace brelm {

namespace {

// Waits for the non-blocking connect to finish; a wait interrupted by a signal goes on with the
// time that remains.
bool wait_connected(int fd) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so waits resumed after EINTR share one PROBE_TIMEOUT. A 3 s wait
  // interrupted after 2.4 s goes on for 600 ms.
  const auto deadline = Clock::now() + PROBE_TIMEOUT;
  pollfd watched{.fd = fd, .events = POLLOUT, .revents = 0};
  for (;;) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) return false;
    const int ready = ::poll(&watched, 1, static_cast<int>(remaining.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the wait timed out; any other poll error also counts as not connected.
    if (ready <= 0) return false;
    if ((watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    // A writable socket alone does not mean connected; SO_ERROR holds the connect outcome, such as
    // a refusal.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
}

bool connects(const ResolvedAddress& candidate) {
  const file::UniqueFd socket(
      ::socket(candidate.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return false;
  const auto* address = reinterpret_cast<const sockaddr*>(&candidate.address);
  // A connect can also succeed at once, and then no wait is needed.
  if (::connect(socket.get(), address, candidate.length) == 0) return true;
  return errno == EINPROGRESS && wait_connected(socket.get());
}

struct AddrInfoDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The resolver wants IPv6 literals without their brackets.
std::string resolver_host(const url::Url& address) {
  std::string host(address.host_text());
  // Only a bracketed text longer than "[]" is unwrapped: "[::1]" becomes "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return host;
}

}  // namespace

std::vector<ResolvedAddress> system_resolver(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_UNSPEC;
  const std::string service = std::to_string(port);
  addrinfo* found = nullptr;
  // Any getaddrinfo failure, an unknown host included, gives an empty list, which is_reachable
  // treats as unreachable.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return {};
  // The list is owned from here, so it is freed on every return, including when push_back throws.
  const AddrInfoList list(found);
  std::vector<ResolvedAddress> addresses;
  for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
    ResolvedAddress resolved;
    // Entries too large for sockaddr_storage are skipped rather than cut short.
    if (entry->ai_addrlen > sizeof resolved.address) continue;
    std::memcpy(&resolved.address, entry->ai_addr, entry->ai_addrlen);
    resolved.length = entry->ai_addrlen;
    addresses.push_back(resolved);
  }
  return addresses;
}

bool is_reachable(const url::Url& address, const Resolver& resolve) {
  const std::string host = resolver_host(address);
  if (host.empty()) return false;
  const auto port = address.port_or_default();
  // An address with no explicit port and a scheme without a default port counts as unreachable.
  if (!port) return false;
  for (const ResolvedAddress& candidate : resolve(host, *port)) {
    if (connects(candidate)) return true;
  }
  return false;
}

}  // namespace brelm
