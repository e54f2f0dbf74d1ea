// Deep links handed to the running program by a second launch, as the desktop does with a
// brelm: address.
#include <string>

#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

TEST_F(ProgramEndToEnd, ADeepLinkOpensItsPageAndOnlyTheFirstAcceptedLinkOfALaunchCounts) {
  const std::string reporter = page_with(R"(
  await report({page: location.pathname + location.search, history: history.length});
)");
  for (const char* path : {"/", "/projects/1", "/projects/2", "/projects/3"}) {
    start_origin().route(path, "text/html", reporter);
  }
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["page"], "/");

  // Neither a web address nor a link that leaves the web app's origin is accepted.
  RunningProgram launch(BRELM_E2E_PROGRAM, home_,
                        {"https://www.example.org/x", "brelm:////elsewhere/x",
                         "brelm://projects/1?tab=files", "brelm://projects/2"});
  EXPECT_EQ(launch.wait_for_exit(kReportDeadline), 0);
  const json opened = wait_for_report(start_origin(), 2);
  EXPECT_EQ(opened["page"], "/projects/1?tab=files");
  EXPECT_EQ(opened["history"], 2) << "a new page after the first, not a reload of it";

  RunningProgram later(BRELM_E2E_PROGRAM, home_, {"brelm://projects/3"});
  EXPECT_EQ(later.wait_for_exit(kReportDeadline), 0);
  EXPECT_EQ(wait_for_report(start_origin(), 3)["page"], "/projects/3");
  EXPECT_TRUE(start_origin().requests_for("/projects/2").empty());
  EXPECT_EQ(start_origin().requests_for("/").size(), 1U);
}

}  // namespace
}  // namespace brelm
