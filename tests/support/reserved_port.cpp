/*
 * Binds a port-0 loopback socket without listening and keeps it, so the kernel-chosen port stays
 * taken for the object's life.
 */
#include "tests/support/reserved_port.hpp"

#include <utility>

#include "tests/support/loopback_socket.hpp"

namespace brelm::testing {

ReservedPort::ReservedPort(std::string address)
    : address_(std::move(address)),
      socket_(bind_loopback_socket(address_, 0)),
      port_(bound_port(socket_.get())) {}

}  // namespace brelm::testing
