/*
 * Checks which page `restorable_page` keeps for reopening, one `PageCase` per run of a
 * parameterized suite. Each run sets the test home, parses the address and compares the result
 * with the expected stored text or with none.
 */
#include "src/navigation/last_page.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_test_support.hpp"

namespace brelm {
namespace {

// One address as text, and what must be stored for it: path plus query for a page on the home
// origin, or none.
struct PageCase {
  const char* address;
  std::optional<std::string> stored;  // none: not worth reopening
};

class RestorablePage : public testing::TestWithParam<PageCase> {};

// `use_test_home` runs first because every case is judged against that home origin; a parse
// failure stops the case before `restorable_page` is called.
TEST_P(RestorablePage, DecidesWhatToRemember) {
  use_test_home();
  const auto address = url::Url::parse(GetParam().address);
  ASSERT_TRUE(address) << GetParam().address;
  EXPECT_EQ(restorable_page(*address), GetParam().stored) << GetParam().address;
}

// The cases show these rules. An empty query and any fragment are dropped, and an explicit 443
// still matches the home origin. The root page gives none, with or without a query, and so does
// each excluded path, alone or followed by more segments. A longer name such as signinx or
// payments is kept, matching is case-sensitive, and a percent-escape stays as written. Another
// scheme, port or host gives none, while a blob address keeps its whole inner address.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestorablePage,
    testing::Values(
        PageCase{"https://app.example.com/projects/42?tab=files", "/projects/42?tab=files"},
        PageCase{"https://app.example.com/projects/42?", "/projects/42"},
        PageCase{"https://app.example.com/projects/42#files", "/projects/42"},
        PageCase{"https://app.example.com:443/inbox", "/inbox"},
        PageCase{"https://app.example.com/", std::nullopt},
        PageCase{"https://app.example.com/?tab=1", std::nullopt},
        PageCase{"https://app.example.com/signin", std::nullopt},
        PageCase{"https://app.example.com/signin/", std::nullopt},
        PageCase{"https://app.example.com/signin/step-2", std::nullopt},
        PageCase{"https://app.example.com/signin-help", "/signin-help"},
        PageCase{"https://app.example.com/signinx", "/signinx"},
        PageCase{"https://app.example.com/Signin", "/Signin"},
        PageCase{"https://app.example.com/sign%69n", "/sign%69n"},
        PageCase{"https://app.example.com/accept", std::nullopt},
        PageCase{"https://app.example.com/accept/abc", std::nullopt},
        PageCase{"https://app.example.com/acceptance", "/acceptance"},
        PageCase{"https://app.example.com/accept-invite/x", std::nullopt},
        PageCase{"https://app.example.com/pay", std::nullopt},
        PageCase{"https://app.example.com/pay/card", std::nullopt},
        PageCase{"https://app.example.com/payments", "/payments"},
        PageCase{"https://app.example.com/fields/signin", std::nullopt},
        PageCase{"https://app.example.com/fields", "/fields"},
        PageCase{"https://app.example.com/fields/other", "/fields/other"},
        PageCase{"https://app.example.com/pulls/set-password/x", std::nullopt},
        PageCase{"http://app.example.com/inbox", std::nullopt},
        PageCase{"https://app.example.com:8443/inbox", std::nullopt},
        PageCase{"https://other.example.com/inbox", std::nullopt},
        PageCase{"about:blank", std::nullopt},
        PageCase{"blob:https://app.example.com/inbox", "https://app.example.com/inbox"}));

}  // namespace
}  // namespace brelm
