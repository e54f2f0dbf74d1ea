#include "src/lib/reachability.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace brelm {
namespace {

// A TCP socket on 127.0.0.1 with an ephemeral port; listening or merely bound.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening, int backlog = 16) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(::listen(fd_, backlog), 0);
    }
  }
  ~LoopbackSocket() { ::close(fd_); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

bool reachable(const std::string& address) {
  const auto parsed = url::Url::parse(address);
  EXPECT_TRUE(parsed) << address;
  return parsed && is_reachable(*parsed);
}

TEST(Reachability, AnswersByWhetherATcpConnectionOpens) {
  const LoopbackSocket open(true);
  EXPECT_TRUE(reachable(fmt::format("http://127.0.0.1:{}/projects?x=1#y", open.port())));
  // A bound socket that does not listen refuses at once.
  const LoopbackSocket closed(false);
  EXPECT_FALSE(reachable(fmt::format("http://127.0.0.1:{}/", closed.port())));
}

TEST(Reachability, NeedsAHostAndAPort) {
  EXPECT_FALSE(reachable("data:text/html,offline"));
  EXPECT_FALSE(reachable("mailto:team@example.com"));
  EXPECT_FALSE(reachable("brelm://127.0.0.1/projects"));  // no port and no default port
  EXPECT_FALSE(reachable("http://no-such-host.invalid/"));
}

TEST(Reachability, TriesEveryResolvedAddressInTurn) {
  // "localhost" resolves to the IPv6 and the IPv4 loopback addresses; only IPv4 listens here.
  const LoopbackSocket open(true);
  EXPECT_TRUE(reachable(fmt::format("http://localhost:{}/", open.port())));
}

TEST(Reachability, GivesUpOnAnAddressThatNeverAnswers) {
  // A listener whose queue is full drops further connection attempts without answering them.
  const LoopbackSocket silent(true, 0);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(silent.port()));
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(reachable(fmt::format("http://127.0.0.1:{}/", silent.port())));
  EXPECT_GE(std::chrono::steady_clock::now() - started,
            PROBE_TIMEOUT - std::chrono::milliseconds(50));
  ::close(filler);
}

}  // namespace
}  // namespace brelm
