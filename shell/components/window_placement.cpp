/*
 * Fits a saved window geometry to the monitors present now. fit_to_work_areas drops empty work
 * areas and clamps the size between the minimum and the largest area. It then asks
 * leaves_grab_strip whether any area still holds the window's title bar, and re-centres the window
 * on the first area when none does.
 */
#include "shell/components/window_placement.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace brelm::shell::detail {

namespace {

using WorkArea = Backend::WorkArea;

// Saved numbers may lie anywhere in int's range; their sums must not overflow.
std::int64_t right(const WorkArea& area) {
  return std::int64_t{area.x} + area.width;
}
std::int64_t bottom(const WorkArea& area) {
  return std::int64_t{area.y} + area.height;
}

bool leaves_grab_strip(const Backend::Geometry& window, const WorkArea& area) {
  const std::int64_t left_edge = window.x;
  const std::int64_t top_edge = window.y;
  // Horizontal overlap of window and area, negative when they are apart: a window at x=1900 of
  // width 300 on an area at x=0 of width 1920 gives min(2200,1920)-max(1900,0)=20, short of the
  // 100 needed.
  const std::int64_t overlap =
      std::min(left_edge + window.width, right(area)) - std::max(left_edge, std::int64_t{area.x});
  return top_edge >= area.y && top_edge + kGrabStripHeight <= bottom(area) &&
         overlap >= kGrabStripWidth;
}

// Centred, or at the area's top-left corner when the window is larger than the area.
int centred(int start, int length, int window_length) {
  // With start 0 and length 1920, a 1000-wide window lands at 460; a 2000-wide one gives
  // max(0,-40), so it lands at start.
  return start + std::max(0, (length - window_length) / 2);
}

}  // namespace

Backend::Geometry fit_to_work_areas(Backend::Geometry geometry,
                                    std::span<const WorkArea> work_areas) {
  std::vector<WorkArea> areas;
  std::ranges::copy_if(work_areas, std::back_inserter(areas),
                       [](const WorkArea& area) { return area.width > 0 && area.height > 0; });
  if (areas.empty()) return geometry;

  const auto by_size = [](const WorkArea& area) { return std::int64_t{area.width} * area.height; };
  const WorkArea& largest = *std::ranges::max_element(areas, {}, by_size);
  // The minimum is applied first and the largest area's size last, so an area only 180 wide yields
  // width 180, below the minimum.
  geometry.width = std::min(std::max(geometry.width, kMinimumRestoredWidth), largest.width);
  geometry.height = std::min(std::max(geometry.height, kMinimumRestoredHeight), largest.height);

  const bool reachable = std::ranges::any_of(
      areas, [&geometry](const WorkArea& area) { return leaves_grab_strip(geometry, area); });
  if (!reachable) {
    const WorkArea& primary = areas.front();
    geometry.x = centred(primary.x, primary.width, geometry.width);
    geometry.y = centred(primary.y, primary.height, geometry.height);
  }
  return geometry;
}

}  // namespace brelm::shell::detail
