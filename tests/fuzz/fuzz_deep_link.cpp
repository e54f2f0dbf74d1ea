// The mapping of deep links onto the web app's origin: whatever address the system hands over, the
// page it opens is on the home origin, and its address reads back as itself.

#include <cstddef>
#include <cstdint>

#include "base/url/url.hpp"
#include "src/navigation/deep_link.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;
using brelm::url::Url;

const Url& home_address() {
  static const Url home = *Url::parse("https://app.example.com/");
  return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto link = Url::parse(brelm::fuzz::as_text(data, size));
  if (!link) return 0;
  const auto mapped = brelm::map_deep_link(*link, home_address());
  if (!mapped) return 0;
  require(link->scheme() == brelm::DEEP_LINK_SCHEME);
  require(mapped->origin() == home_address().origin());
  // The query and fragment are the link's, written as the home address's scheme writes them.
  require(mapped->query().has_value() == link->query().has_value());
  require(mapped->fragment().has_value() == link->fragment().has_value());
  const auto again = Url::parse(mapped->href());
  require(again.has_value() && again->href() == mapped->href());
  return 0;
}
