/*
 * Table-driven checks of fit_to_work_areas, which puts a saved window geometry back within reach
 * on the current monitors' work areas. The maximized, fullscreen, visible and decorated flags pass
 * through unchanged. The cases show the size clamped between 200×150 and the largest work area. A
 * window that keeps its top edge inside an area, with enough of it on screen, stays where it is.
 * Otherwise it is centred on the first area, or set at that area's corner if it is larger. With no
 * area of non-zero size, the geometry is returned as saved.
 */
#include "shell/components/window_placement.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace brelm::shell::detail {
namespace {

using Geometry = Backend::Geometry;
using WorkArea = Backend::WorkArea;

// One 1920×1080 monitor with a 27-pixel panel at the top.
const std::vector<WorkArea> kOneMonitor = {{.x = 0, .y = 27, .width = 1920, .height = 1053}};
// That monitor as the primary, and a larger one to its right.
const std::vector<WorkArea> kTwoMonitors = {{.x = 0, .y = 27, .width = 1920, .height = 1053},
                                            {.x = 1920, .y = 0, .width = 2560, .height = 1440}};

// Names the case in failure output; placed holds the expected size and place.
struct PlacementCase {
  const char* what;
  std::vector<WorkArea> areas;
  Geometry saved;
  Geometry placed;  // size and place only
};

// Takes position before size, unlike the order of Geometry's fields.
Geometry at(int x, int y, int width, int height) {
  return Geometry{.width = width, .height = height, .x = x, .y = y};
}

class FitToWorkAreas : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FitToWorkAreas, KeepsTheWindowReachable) {
  const PlacementCase& c = GetParam();
  // The flags are set to non-default values so that the check can show they pass through.
  Geometry saved = c.saved;
  saved.maximized = true;
  saved.fullscreen = true;
  saved.visible = false;
  saved.decorated = false;
  // Edge cases from the table: the bottom of the work area is 27+1053=1080, so a top edge at 1040
  // leaves 40 pixels and stays, while 1041 is moved. A 1000-wide window at x=1820 leaves 100
  // pixels on a 1920-wide area and stays, while 1821 leaves 99. At x=-900, 100 pixels remain on
  // the left.
  const Geometry placed = fit_to_work_areas(saved, c.areas);
  EXPECT_EQ(placed.width, c.placed.width) << c.what;
  EXPECT_EQ(placed.height, c.placed.height) << c.what;
  EXPECT_EQ(placed.x, c.placed.x) << c.what;
  EXPECT_EQ(placed.y, c.placed.y) << c.what;
  EXPECT_TRUE(placed.maximized && placed.fullscreen && !placed.visible && !placed.decorated)
      << c.what << ": only the size and the place change";
}

// Centring 1000×700 on the primary area gives x=(1920−1000)/2=460 and
// y=27+(1053−700)/2=27+176=203. A 2400×1300 window, larger than that area, goes to its corner
// (0,27) instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToWorkAreas,
    ::testing::Values(
        PlacementCase{"fits", kOneMonitor, at(40, 30, 1200, 760), at(40, 30, 1200, 760)},
        PlacementCase{"larger than every monitor, from a hand-edited file", kOneMonitor,
                      at(40, 30, INT_MAX, INT_MAX), at(40, 30, 1920, 1053)},
        PlacementCase{"too small to use", kOneMonitor, at(40, 30, 1, 0), at(40, 30, 200, 150)},
        PlacementCase{"negative size", kOneMonitor, at(40, 30, -5, INT_MIN), at(40, 30, 200, 150)},
        PlacementCase{"far away", kOneMonitor, at(50000, -50000, 1000, 700),
                      at(460, 203, 1000, 700)},
        PlacementCase{"at the far ends of int", kOneMonitor, at(INT_MAX, INT_MIN, INT_MAX, 700),
                      at(0, 203, 1920, 700)},
        PlacementCase{"title bar under the panel", kOneMonitor, at(40, 26, 1000, 700),
                      at(460, 203, 1000, 700)},
        PlacementCase{"top edge just high enough above the bottom", kOneMonitor,
                      at(40, 1040, 1000, 700), at(40, 1040, 1000, 700)},
        PlacementCase{"top edge too near the bottom", kOneMonitor, at(40, 1041, 1000, 700),
                      at(460, 203, 1000, 700)},
        PlacementCase{"just enough width on screen at the right", kOneMonitor,
                      at(1820, 30, 1000, 700), at(1820, 30, 1000, 700)},
        PlacementCase{"too little width on screen at the right", kOneMonitor,
                      at(1821, 30, 1000, 700), at(460, 203, 1000, 700)},
        PlacementCase{"just enough width on screen at the left", kOneMonitor,
                      at(-900, 30, 1000, 700), at(-900, 30, 1000, 700)},
        PlacementCase{"on the second monitor", kTwoMonitors, at(2000, 100, 2400, 1300),
                      at(2000, 100, 2400, 1300)},
        PlacementCase{"at most the largest monitor", kTwoMonitors, at(2000, 0, 3000, 2000),
                      at(2000, 0, 2560, 1440)},
        PlacementCase{"on a monitor that is gone: centred on the primary", kOneMonitor,
                      at(2000, 100, 1000, 700), at(460, 203, 1000, 700)},
        PlacementCase{"larger than the primary: at its corner", kTwoMonitors,
                      at(50000, 0, 2400, 1300), at(0, 27, 2400, 1300)},
        PlacementCase{"empty work areas are no monitors",
                      {{.x = 0, .y = 0, .width = 0, .height = 0}},
                      at(50000, -50000, INT_MAX, 1),
                      at(50000, -50000, INT_MAX, 1)},
        PlacementCase{"no monitor known: left as saved",
                      {},
                      at(50000, -50000, INT_MAX, 1),
                      at(50000, -50000, INT_MAX, 1)}));

}  // namespace
}  // namespace brelm::shell::detail
