/*
 * Socket helpers shared by the loopback servers and ReservedPort: binding with SO_REUSEPORT,
 * reading back the bound port, and sending a whole buffer. Set-up failures end in give_up, which
 * aborts, so callers only ever receive valid descriptors.
 */
#include "tests/support/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

namespace brelm::testing {

void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

file::UniqueFd bind_loopback_socket(const std::string& address, std::uint16_t port) {
  file::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) give_up("socket");
  const int share = 1;
  // SO_REUSEPORT must be set before bind for the port to be shared, and every socket made here
  // sets it.
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEPORT, &share, sizeof share) != 0) {
    give_up("setsockopt");
  }
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) give_up("inet_pton");
  // Port 0 is unchanged by htons and lets the kernel pick; bound_port then reports the choice.
  bound.sin_port = htons(port);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) {
    give_up("bind");
  }
  return socket;
}

std::uint16_t bound_port(int socket) {
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    give_up("getsockname");
  }
  return ntohs(bound.sin_port);
}

bool send_all(int socket, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return here instead of a SIGPIPE that would
    // end the test program.
    const auto sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    // send may take only part of the data; the loop resumes where it stopped and gives up at the
    // first zero or failing send.
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace brelm::testing
