#include <filesystem>
#include <fstream>

#include "tests/e2e/program/private_display.hpp"
#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

// The window state was saved with a monitor layout that is gone (or written by hand): a window
// larger than the one monitor now present, far off every screen. The program runs on a display of
// the test's own with a single 1280×720 monitor.
TEST_F(ProgramEndToEnd, ARestoredWindowFitsTheMonitorPresentNow) {
  testing::PrivateDisplay display(1280, 720);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  std::filesystem::create_directories(window_state_file().parent_path());
  std::ofstream(window_state_file()) << R"({"main": {"width": 4000, "height": 3000,
      "x": 50000, "y": -50000, "prev_x": 50000, "prev_y": -50000, "maximized": false,
      "visible": true, "decorated": true, "fullscreen": false}})";
  start_origin().route("/", "text/html", page_with(R"(
  await report({width: window.outerWidth, height: window.outerHeight});
  await bridge.invoke('quit_app');
)"));

  const auto program = start_program({}, {{"DISPLAY", display.name()}});
  const json facts = wait_for_report(start_origin());
  EXPECT_EQ(facts["width"], 1280);
  EXPECT_EQ(facts["height"], 720);
  ASSERT_EQ(program->wait_for_exit(kReportDeadline), 0);

  // Saved on exit as the window really was: the whole monitor, at its corner.
  const json saved = json::parse(std::ifstream(window_state_file()))["main"];
  EXPECT_EQ(saved["width"], 1280);
  EXPECT_EQ(saved["height"], 720);
  EXPECT_EQ(saved["x"], 0);
  EXPECT_EQ(saved["y"], 0);
}

}  // namespace
}  // namespace brelm
