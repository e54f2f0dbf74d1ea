/*
 * Checks that failed parses report both the expected error kind and its message text. A table of
 * malformed inputs drives one parameterized test, and two more tests cover a relative reference
 * against an opaque-path base and an input too long to be accepted.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <string_view>

#include "base/url/url.hpp"

namespace brelm::url {
namespace {

// One row of the table: the input, with no base, and the kind and message its failure must carry.
struct ErrorCase {
  const char* input;
  ParseErrorKind kind;
  const char* message;
};

class UrlErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(UrlErrorTest, FailsWithTheKindAndText) {
  const auto& param = GetParam();
  const auto url = Url::parse(param.input);
  // ASSERT stops here when parsing succeeds, so error() below is only read on a failed result; the
  // href is streamed only if the assertion fails.
  ASSERT_FALSE(url.has_value()) << url->href();
  EXPECT_EQ(url.error().kind, param.kind);
  EXPECT_EQ(url.error().message(), param.message);
}

// The empty-host rows put the empty host after userinfo, before a port and with no host characters
// at all. "%25" decodes to '%', which is refused in a domain. The "sc:" row shows that '^' is
// refused in a non-special scheme's opaque host too. An empty input counts as relative.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UrlErrorTest,
    testing::Values(
        ErrorCase{"http://user@/", ParseErrorKind::EmptyHost, "empty host"},
        ErrorCase{"https://:443", ParseErrorKind::EmptyHost, "empty host"},
        ErrorCase{"http:///", ParseErrorKind::EmptyHost, "empty host"},
        ErrorCase{"https://\xEF\xBF\xBD.com/", ParseErrorKind::InvalidInternationalDomainName,
                  "invalid international domain name"},
        ErrorCase{"http://a.com:65536/", ParseErrorKind::InvalidPort, "invalid port number"},
        ErrorCase{"http://a.com:8x/", ParseErrorKind::InvalidPort, "invalid port number"},
        ErrorCase{"http://1.2.3.256/", ParseErrorKind::InvalidIpv4Address, "invalid IPv4 address"},
        ErrorCase{"http://a.0x/", ParseErrorKind::InvalidIpv4Address, "invalid IPv4 address"},
        ErrorCase{"http://[::1/", ParseErrorKind::InvalidIpv6Address, "invalid IPv6 address"},
        ErrorCase{"http://[1:2:3]/", ParseErrorKind::InvalidIpv6Address, "invalid IPv6 address"},
        ErrorCase{"http://a b/", ParseErrorKind::InvalidDomainCharacter,
                  "invalid domain character"},
        ErrorCase{"http://a%25b/", ParseErrorKind::InvalidDomainCharacter,
                  "invalid domain character"},
        ErrorCase{"sc://a^b/", ParseErrorKind::InvalidDomainCharacter, "invalid domain character"},
        ErrorCase{"/relative", ParseErrorKind::RelativeUrlWithoutBase,
                  "relative URL without a base"},
        ErrorCase{"", ParseErrorKind::RelativeUrlWithoutBase, "relative URL without a base"}));

// A mailto base has an opaque path, so a plain relative reference has nothing to resolve against
// and fails as if there were no base. A fragment-only reference is instead added to the whole
// base.
TEST(UrlError, RelativeAgainstAnOpaquePathNeedsAFragment) {
  const auto base = Url::parse("mailto:someone@example.com");
  ASSERT_TRUE(base.has_value());
  const auto relative = Url::parse("other", &*base);
  ASSERT_FALSE(relative.has_value());
  EXPECT_EQ(relative.error().kind, ParseErrorKind::RelativeUrlWithoutBase);
  const auto fragment = Url::parse("#top", &*base);
  ASSERT_TRUE(fragment.has_value());
  EXPECT_EQ(fragment->href(), "mailto:someone@example.com#top");
}

// Maps a zero-filled range one byte past 4 GB without committing memory for it.
class HugeMapping {
 public:
  // The mapping is anonymous and read-only, so its pages read as zeros. MAP_NORESERVE asks the
  // kernel not to reserve backing memory for the whole size.
  explicit HugeMapping(std::size_t size)
      : size_(size),
        data_(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~HugeMapping() {
    // Only a mapping that succeeded is unmapped.
    if (data_ != MAP_FAILED) {
      munmap(data_, size_);
    }
  }
  HugeMapping(const HugeMapping&) = delete;
  HugeMapping& operator=(const HugeMapping&) = delete;

  bool ok() const { return data_ != MAP_FAILED; }
  std::string_view view() const { return {static_cast<const char*>(data_), size_}; }

 private:
  std::size_t size_;
  void* data_;
};

TEST(UrlError, InputOver4GbIsRefusedBeforeItIsRead) {
  // (1 << 32) | 1 is 4294967297 bytes, one byte more than 4 GiB.
  const HugeMapping mapping(std::size_t{1} << 32 | 1);
  // A failed mmap yields MAP_FAILED, so the test skips instead of failing.
  if (!mapping.ok()) {
    GTEST_SKIP() << "cannot reserve 4 GB of address space";
  }
  const auto url = Url::parse(mapping.view());
  ASSERT_FALSE(url.has_value());
  EXPECT_EQ(url.error().kind, ParseErrorKind::Overflow);
  EXPECT_EQ(url.error().message(), "URLs more than 4 GB are not supported");
}

}  // namespace
}  // namespace brelm::url
