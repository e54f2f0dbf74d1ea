#pragma once

#include <cstdint>
#include <string>

#include "base/file/unique_fd.hpp"

namespace brelm::testing {

// An ephemeral TCP port on a loopback address, held for the life of this object by a socket that is
// bound but never listens: connections to the port are refused, and no other program can bind it
// meanwhile. A LoopbackHttpServer given this port shares it while it runs, so a test can take its
// server down and bring it back on the same port.
class ReservedPort {
 public:
  // Aborts the test program when no loopback socket can be had.
  explicit ReservedPort(std::string address = "127.0.0.1");
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_; }

 private:
  std::string address_;
  file::UniqueFd socket_;
  std::uint16_t port_ = 0;
};

}  // namespace brelm::testing
