#pragma once

#include <poll.h>

#include <cstdint>
#include <span>
#include <string>

#include "base/file/unique_fd.hpp"

namespace brelm::testing {

// The listening socket of a loopback test server, and the signal that stops the thread serving
// it: stop() wakes that thread's wait() at once, whatever it was waiting for.
class LoopbackListener {
 public:
  // Listens on `address` and `port` (0: an ephemeral port; else one shared as bind_loopback_socket
  // allows). Aborts the test program when no socket can be had.
  LoopbackListener(const std::string& address, std::uint16_t port);

  std::uint16_t port() const { return port_; }

  // Waits until a connection can be accepted, one of `others` is ready (their `revents` tell which)
  // or stop() is called; false once stopped.
  bool wait(std::span<pollfd> others = {});
  // The next connection that waits, or an invalid descriptor when none does.
  file::UniqueFd accept();
  // Ends every wait() from now on; any thread may call it.
  void stop();

 private:
  file::UniqueFd socket_;
  file::UniqueFd stopped_;  // an eventfd, readable once stop() was called
  std::uint16_t port_;
};

}  // namespace brelm::testing
