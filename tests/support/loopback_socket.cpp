#include "tests/support/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

namespace brelm::testing {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

int bind_loopback_socket(const std::string& address, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) give_up("socket");
  const int share = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &share, sizeof share) != 0) {
    give_up("setsockopt");
  }
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) give_up("inet_pton");
  bound.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) give_up("bind");
  return fd;
}

std::uint16_t bound_port(int socket) {
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    give_up("getsockname");
  }
  return ntohs(bound.sin_port);
}

}  // namespace brelm::testing
