#include "shell/core/invoke_key.hpp"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace brelm::shell::detail {

namespace {

constexpr std::size_t kKeyBytes = 32;

std::string make_invoke_key() {
  std::array<std::uint8_t, kKeyBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Without a secret key every page could call native code; there is no safe way on.
      fmt::print(stderr, "cannot read the system's random source for the invoke key\n");
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string key;
  key.reserve(kKeyBytes * 2);
  for (const std::uint8_t byte : bytes) key += fmt::format("{:02x}", byte);
  return key;
}

}  // namespace

const std::string& invoke_key() {
  static const std::string key = make_invoke_key();
  return key;
}

bool invoke_key_matches(std::string_view sent) {
  const std::string& key = invoke_key();
  // The length is no secret: every key has the same one.
  if (sent.size() != key.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    difference |= static_cast<unsigned char>(key[i] ^ sent[i]);
  }
  return difference == 0;
}

}  // namespace brelm::shell::detail
