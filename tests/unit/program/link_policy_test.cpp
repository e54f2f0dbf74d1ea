/*
 * Checks how `classify_link` sorts an address into `InApp`, `Browser` or `Refuse`, one `LinkCase`
 * per run, after `use_test_home` sets the home the cases assume.
 */
#include "src/navigation/link_policy.hpp"

#include <gtest/gtest.h>

#include "program_test_support.hpp"

namespace brelm {
namespace {

// An address as text and the class it must get.
struct LinkCase {
  const char* address;
  LinkClass expected;
};

// Home is https://app.example.com/ and the access service's domain is access.example.net.
class ClassifyLink : public testing::TestWithParam<LinkCase> {};

// A parse failure stops the case before `classify_link` sees it.
TEST_P(ClassifyLink, SortsTheAddress) {
  use_test_home();
  const auto address = url::Url::parse(GetParam().address);
  ASSERT_TRUE(address) << GetParam().address;
  EXPECT_EQ(classify_link(*address), GetParam().expected) << GetParam().address;
}

// The home origin stays in the app, with the host's case ignored and 443 taken as its port. So
// does https on any subdomain of the access domain, but not the bare domain or a name that only
// ends with it. About, blob and data addresses also stay. Mailto, tel and any other http or https
// address go to the browser, while file, javascript, brelm and ftp addresses are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyLink,
    testing::Values(LinkCase{"https://app.example.com/projects/1?x=1#y", LinkClass::InApp},
                    LinkCase{"https://app.example.com:443/inbox", LinkClass::InApp},
                    LinkCase{"https://APP.example.com/", LinkClass::InApp},
                    LinkCase{"http://app.example.com/", LinkClass::Browser},
                    LinkCase{"https://app.example.com:8443/", LinkClass::Browser},
                    LinkCase{"https://other.example.com/", LinkClass::Browser},
                    LinkCase{"https://team.access.example.net/login", LinkClass::InApp},
                    LinkCase{"https://a.b.team.access.example.net/", LinkClass::InApp},
                    LinkCase{"https://access.example.net/", LinkClass::Browser},
                    LinkCase{"https://evilaccess.example.net/", LinkClass::Browser},
                    LinkCase{"http://team.access.example.net/", LinkClass::Browser},
                    LinkCase{"mailto:someone@example.com", LinkClass::Browser},
                    LinkCase{"tel:+4930123456", LinkClass::Browser},
                    LinkCase{"about:blank", LinkClass::InApp},
                    LinkCase{"blob:https://app.example.com/0b7c", LinkClass::InApp},
                    LinkCase{"data:text/plain,hi", LinkClass::InApp},
                    LinkCase{"file:///etc/passwd", LinkClass::Refuse},
                    LinkCase{"javascript:alert(1)", LinkClass::Refuse},
                    LinkCase{"brelm://projects/42", LinkClass::Refuse},
                    LinkCase{"ftp://app.example.com/", LinkClass::Refuse}));

}  // namespace
}  // namespace brelm
