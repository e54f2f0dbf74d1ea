#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/file/unique_fd.hpp"

namespace brelm::testing {

// Prints what failed with the system's reason and aborts the test program: for set-up that a test
// cannot go on without (a socket, a port, an eventfd).
[[noreturn]] void give_up(const char* what);

// A TCP socket bound to `address` and `port` (0: an ephemeral port the kernel picks unused). It
// may share its port with the other sockets made here (the kernel lets sockets of one user share a
// port when they all ask for it), which is how a ReservedPort holds a port that servers come and go
// on, and how a server binds again beside its own connections still in TIME_WAIT. Aborts the test
// program when no socket can be had.
file::UniqueFd bind_loopback_socket(const std::string& address, std::uint16_t port);

// The port a bound socket has.
std::uint16_t bound_port(int socket);

// Sends all of `data`; false when the peer has gone first.
bool send_all(int socket, std::string_view data);

}  // namespace brelm::testing
