#include "src/navigation/reachability.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file/unique_fd.hpp"

namespace brelm {
namespace {

// A TCP socket on 127.0.0.1 with an ephemeral port; listening or merely bound.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening, int backlog = 16) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(::listen(fd_.get(), backlog), 0);
    }
  }
  int port() const { return port_; }

 private:
  file::UniqueFd fd_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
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

TEST(Reachability, ResolvesHostNamesWithTheSystemResolver) {
  // "localhost" resolves to the IPv4 loopback address, and to the IPv6 one where the system has
  // it; only IPv4 listens here.
  const LoopbackSocket open(true);
  EXPECT_TRUE(reachable(fmt::format("http://localhost:{}/", open.port())));
}

// A listener whose queue is full drops further connection attempts without answering them.
class SilentSocket {
 public:
  SilentSocket() : filler_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const ResolvedAddress address = loopback(port());
    EXPECT_EQ(::connect(filler_.get(), reinterpret_cast<const sockaddr*>(&address.address),
                        address.length),
              0);
  }
  int port() const { return listener_.port(); }

  static ResolvedAddress loopback(int port) {
    ResolvedAddress resolved;
    auto& address = reinterpret_cast<sockaddr_in&>(resolved.address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    resolved.length = sizeof address;
    return resolved;
  }

 private:
  LoopbackSocket listener_{true, 0};
  file::UniqueFd filler_;
};

using Clock = std::chrono::steady_clock;

TEST(Reachability, TriesEveryResolvedAddressInTurn) {
  const LoopbackSocket refusing(false);
  const SilentSocket silent;
  const LoopbackSocket open(true);
  std::vector<std::string> asked;
  const Resolver resolver = [&](const std::string& host, std::uint16_t port) {
    asked.push_back(fmt::format("{}:{}", host, port));
    return std::vector{SilentSocket::loopback(refusing.port()),
                       SilentSocket::loopback(silent.port()), SilentSocket::loopback(open.port())};
  };
  const auto started = Clock::now();
  EXPECT_TRUE(is_reachable(*url::Url::parse("https://app.example.com/inbox"), resolver));
  // The silent address had its whole time-out before the next one was tried.
  EXPECT_GE(Clock::now() - started, PROBE_TIMEOUT - std::chrono::milliseconds(50));
  EXPECT_EQ(asked, std::vector<std::string>{"app.example.com:443"});

  const Resolver nothing = [](const std::string&, std::uint16_t) {
    return std::vector<ResolvedAddress>{};
  };
  EXPECT_FALSE(is_reachable(*url::Url::parse("https://app.example.com/"), nothing));
}

TEST(Reachability, GivesUpOnAnAddressThatNeverAnswersAfterItsTimeOut) {
  const SilentSocket silent;
  const auto started = Clock::now();
  EXPECT_FALSE(reachable(fmt::format("http://127.0.0.1:{}/", silent.port())));
  const auto took = Clock::now() - started;
  EXPECT_GE(took, PROBE_TIMEOUT - std::chrono::milliseconds(50));
  // The system would go on trying to connect for minutes.
  EXPECT_LT(took, 2 * PROBE_TIMEOUT);
}

}  // namespace
}  // namespace brelm
