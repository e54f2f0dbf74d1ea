/*
 * Checks how origins are built and compared. Tuple origins compare by scheme, host and port, with
 * the default port filled in. Opaque origins equal only their own copies. blob: URLs take the
 * origin of their inner http or https URL. Hosts of different kinds never compare equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/url/url.hpp"

namespace brelm::url {
namespace {

// On a parse failure the test is marked failed and a new opaque origin is returned. That origin
// equals no other origin, so a bad input cannot make a "same" pair pass.
Origin origin_of(const std::string& input) {
  const auto url = Url::parse(input);
  EXPECT_TRUE(url.has_value()) << input;
  return url ? url->origin() : Origin::make_opaque();
}

struct OriginPair {
  const char* a;
  const char* b;
  bool same;
};

class OriginEqualityTest : public testing::TestWithParam<OriginPair> {};

TEST_P(OriginEqualityTest, ComparesByTuple) {
  const auto& param = GetParam();
  EXPECT_EQ(origin_of(param.a) == origin_of(param.b), param.same) << param.a << " vs " << param.b;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, OriginEqualityTest,
    testing::Values(OriginPair{"https://example.com:443/a", "https://example.com/b", true},
                    OriginPair{"https://EXAMPLE.com/", "https://example.com./", false},
                    OriginPair{"https://example.com/", "https://Example.COM/?q#f", true},
                    OriginPair{"http://example.com/", "https://example.com/", false},
                    OriginPair{"https://example.com/", "https://example.com:8443/", false},
                    OriginPair{"http://example.com:80/", "http://example.com:443/", false},
                    OriginPair{"http://0x7f.1/", "http://127.0.0.1/", true},
                    OriginPair{"http://127.0.0.1/", "http://127.0.0.2/", false},
                    OriginPair{"http://[::1]/", "http://[0:0:0:0:0:0:0:1]:80/", true},
                    OriginPair{"http://[::1]/", "http://[::2]/", false},
                    OriginPair{"https://b\xC3\xBC"
                               "cher.example/",
                               "https://xn--bcher-kva.example/", true},
                    OriginPair{"blob:https://example.com/uuid", "https://example.com/", true},
                    OriginPair{"blob:https://example.com/uuid", "http://example.com/", false},
                    OriginPair{"ws://example.com/", "http://example.com/", false}));

TEST(Origin, TupleAccessorsApplyTheDefaultPort) {
  const auto origin = origin_of("https://user:pw@example.com/path");
  EXPECT_FALSE(origin.is_opaque());
  EXPECT_EQ(origin.scheme(), "https");
  ASSERT_NE(origin.host(), nullptr);
  EXPECT_EQ(*origin.host(), Host(DomainName{"example.com"}));
  EXPECT_EQ(origin.port(), 443);
  EXPECT_EQ(origin.serialize(), "https://example.com");
  EXPECT_EQ(origin_of("ftp://[::1]:2121/").serialize(), "ftp://[::1]:2121");
}

// A copy compares equal to the original, but each call to origin() on an opaque URL makes a new
// origin that differs. file: URLs are opaque here as well. about:blank has an empty scheme, a null
// host and no port.
TEST(Origin, OpaqueOriginsEqualOnlyThemselves) {
  const auto url = Url::parse("data:text/plain,hi");
  ASSERT_TRUE(url.has_value());
  const Origin first = url->origin();
  const Origin copy = first;
  EXPECT_TRUE(first.is_opaque());
  EXPECT_EQ(first.serialize(), "null");
  EXPECT_EQ(first, copy);
  EXPECT_NE(first, url->origin());
  EXPECT_NE(origin_of("file:///etc/hosts"), origin_of("file:///etc/hosts"));
  EXPECT_EQ(origin_of("about:blank").scheme(), "");
  EXPECT_EQ(origin_of("about:blank").host(), nullptr);
  EXPECT_EQ(origin_of("about:blank").port(), std::nullopt);
}

TEST(Origin, BlobOnlyInheritsFromHttpAndHttps) {
  // The default :443 is dropped from the serialization, while the non-default :88 is kept.
  EXPECT_EQ(origin_of("blob:https://example.com:443/uuid").serialize(), "https://example.com");
  EXPECT_EQ(origin_of("blob:http://example.org:88/uuid").serialize(), "http://example.org:88");
  // Inner ftp URLs, nested blob: URLs and inner URLs that do not parse all give opaque origins.
  EXPECT_TRUE(origin_of("blob:ftp://example.com/uuid").is_opaque());
  EXPECT_TRUE(origin_of("blob:blob:https://example.com/uuid").is_opaque());
  EXPECT_TRUE(origin_of("blob:not a url").is_opaque());
}

TEST(Host, KindsNeverCompareEqual) {
  // The same text as a DomainName and as an OpaqueHost still differ, because the kind is part of
  // equality.
  EXPECT_NE(Host(DomainName{"x"}), Host(OpaqueHost{"x"}));
  EXPECT_EQ(Host(Ipv4Address{0x7F000001}), Host(Ipv4Address{0x7F000001}));
  // In 0x7f.1 the first part, 127, fills the top byte and the last part, 1, fills the other 24
  // bits. This gives 0x7F000001, shown in dotted form as 127.0.0.1.
  const auto url = Url::parse("http://0x7f.1/");
  ASSERT_TRUE(url.has_value());
  ASSERT_TRUE(url->host().has_value());
  EXPECT_EQ(url->host()->kind(), Host::Kind::Ipv4);
  EXPECT_EQ(*url->host(), Host(Ipv4Address{0x7F000001}));
  EXPECT_EQ(url->host_text(), "127.0.0.1");
}

}  // namespace
}  // namespace brelm::url
