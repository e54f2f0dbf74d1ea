/*
 * Tests map_deep_link, which turns a link in the program's own scheme into an address on the home
 * origin or refuses it. Each parameterized case sets up the home with use_test_home.
 */
#include "src/navigation/deep_link.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_test_support.hpp"

namespace brelm {
namespace {

struct DeepLinkCase {
  const char* link;
  std::optional<std::string> expected;  // none: the link is ignored
};

class MapDeepLink : public testing::TestWithParam<DeepLinkCase> {};

TEST_P(MapDeepLink, MapsOntoTheHomeOrigin) {
  use_test_home();
  const auto link = url::Url::parse(GetParam().link);
  ASSERT_TRUE(link) << GetParam().link;
  const auto mapped = map_deep_link(*link, *home());
  ASSERT_EQ(mapped.has_value(), GetParam().expected.has_value()) << GetParam().link;
  if (mapped) {
    // The href is compared only when both the result and the expectation exist; the assertion
    // above already failed a mismatch in presence.
    EXPECT_EQ(mapped->href(), *GetParam().expected);
  }
}

// The host and path of the link become the path on the home origin, keeping query and fragment
// even when empty. A doubled slash shrinks by one. A link whose path still starts with two slashes
// is refused, as are other schemes. The scheme matches in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapDeepLink,
    testing::Values(DeepLinkCase{"brelm://projects/42?tab=files#top",
                                 "https://app.example.com/projects/42?tab=files#top"},
                    DeepLinkCase{"brelm:///settings", "https://app.example.com/settings"},
                    DeepLinkCase{"brelm:settings", "https://app.example.com/settings"},
                    DeepLinkCase{"brelm://a//b", "https://app.example.com/a/b"},
                    DeepLinkCase{"brelm://", "https://app.example.com/"},
                    DeepLinkCase{"brelm://a///b", "https://app.example.com/a//b"},
                    DeepLinkCase{"brelm://inbox?", "https://app.example.com/inbox?"},
                    DeepLinkCase{"brelm:////elsewhere/x", std::nullopt},
                    DeepLinkCase{"https://app.example.com/projects/1", std::nullopt},
                    DeepLinkCase{"BRELM://projects/1", "https://app.example.com/projects/1"}));

}  // namespace
}  // namespace brelm
