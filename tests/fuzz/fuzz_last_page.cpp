// The reading of last-page.txt at start: whatever the file holds, the page it opens is one worth
// reopening on the home origin, or the program starts at home.

#include <cstddef>
#include <cstdint>

#include "base/url/url.hpp"
#include "src/navigation/last_page.hpp"
#include "src/process/home.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;
using brelm::url::Url;

const Url& home_address() {
  static const Url home = [] {
    Url address = *Url::parse("https://app.example.com/");
    brelm::set_home(address);
    return address;
  }();
  return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto page = brelm::remembered_page(brelm::fuzz::as_text(data, size), home_address());
  if (!page) return 0;
  require(page->origin() == home_address().origin());
  const auto stored = brelm::restorable_page(*page);
  require(stored.has_value() && stored->starts_with('/') && *stored != "/");
  return 0;
}
