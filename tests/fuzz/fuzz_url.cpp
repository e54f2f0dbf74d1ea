// Parsing never crashes, and the href of any URL that parsed parses again to itself: with no
// base, and relative to a fixed base (the href is absolute, so the base must not change it).

#include <cstddef>
#include <cstdint>

#include "base/url/url.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;

void check_round_trip(const brelm::url::Url& url, const brelm::url::Url* base) {
  const auto again = brelm::url::Url::parse(url.href(), base);
  require(again.has_value());
  require(again->href() == url.href());
  require(again->path() == url.path());
  require(again->query() == url.query());
  require(again->fragment() == url.fragment());
  require(again->host() == url.host());
  require(again->port() == url.port());
  (void)url.origin().serialize();
}

const brelm::url::Url& fixed_base() {
  static const auto base = brelm::url::Url::parse("https://user:pw@example.com:8443/dir/page?q#f");
  return *base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = brelm::fuzz::as_text(data, size);
  if (const auto url = brelm::url::Url::parse(input)) {
    check_round_trip(*url, nullptr);
    check_round_trip(*url, &fixed_base());
  }
  if (const auto url = brelm::url::Url::parse(input, &fixed_base())) {
    check_round_trip(*url, nullptr);
    check_round_trip(*url, &fixed_base());
  }
  return 0;
}
