/*
 * Wraps the listening socket and an eventfd that stop() writes to; wait() polls both together with
 * the caller's descriptors, so a thread blocked in wait() wakes for a new connection, for data on
 * its own sockets or for stop(). The eventfd is never read back, so once written it stays readable
 * and every later wait() returns false.
 */
#include "tests/support/loopback_listener.hpp"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tests/support/loopback_socket.hpp"

namespace brelm::testing {

LoopbackListener::LoopbackListener(const std::string& address, std::uint16_t port)
    : socket_(bind_loopback_socket(address, port)),
      stopped_(::eventfd(0, EFD_CLOEXEC)),
      port_(bound_port(socket_.get())) {
  // A backlog of 64 pending connections; any set-up failure aborts rather than leaving a half-made
  // listener.
  if (::listen(socket_.get(), 64) != 0) give_up("listen");
  // wait() may return for another descriptor only: accept() then finds nobody and must not block.
  if (::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK) != 0) {
    give_up("fcntl");
  }
  if (!stopped_.valid()) give_up("eventfd");
}

bool LoopbackListener::wait(std::span<pollfd> others) {
  // The eventfd and the listener sit at indices 0 and 1, so the caller's descriptors start at
  // index 2 when revents are copied back.
  std::vector<pollfd> watched{{stopped_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
  watched.insert(watched.end(), others.begin(), others.end());
  // No timeout: poll is retried after signal interruptions and returns only when a descriptor is
  // ready.
  while (::poll(watched.data(), watched.size(), -1) < 0) {
    if (errno != EINTR) give_up("poll");
  }
  for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = watched[i + 2].revents;
  // Any event on the eventfd counts as stopped, even when other descriptors were ready too.
  return watched[0].revents == 0;
}

file::UniqueFd LoopbackListener::accept() {
  // SOCK_CLOEXEC keeps accepted connections out of child processes the tests spawn.
  return file::UniqueFd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

void LoopbackListener::stop() {
  const std::uint64_t one = 1;
  if (::write(stopped_.get(), &one, sizeof one) < 0) std::perror("eventfd write");
}

}  // namespace brelm::testing
