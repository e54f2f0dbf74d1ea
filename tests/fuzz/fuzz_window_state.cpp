// The window-state file: whatever it holds, reading gives entries that write back and read again
// as the same entries, and every restored window fits the monitors and can be taken hold of.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/components/window_placement.hpp"
#include "shell/components/window_state_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;
namespace detail = brelm::shell::detail;
using Geometry = brelm::shell::Backend::Geometry;
using WorkArea = brelm::shell::Backend::WorkArea;

const std::vector<std::vector<WorkArea>> kLayouts = {
    {{.x = 0, .y = 27, .width = 1920, .height = 1053}},
    {{.x = 0, .y = 0, .width = 1280, .height = 720},
     {.x = -2560, .y = -400, .width = 2560, .height = 1440}},
};

// The top edge on some work area with room below it, and enough of the width on that area.
bool can_be_taken_hold_of(const Geometry& window, const std::vector<WorkArea>& areas) {
  return std::ranges::any_of(areas, [&window](const WorkArea& area) {
    const std::int64_t left = std::max<std::int64_t>(window.x, area.x);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{window.x} + window.width,
                                                      std::int64_t{area.x} + area.width);
    return window.y >= area.y &&
           std::int64_t{window.y} + detail::kGrabStripHeight <=
               std::int64_t{area.y} + area.height &&
           right - left >= detail::kGrabStripWidth;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto windows = detail::parse_window_state(brelm::fuzz::as_text(data, size));
  if (!windows) return 0;
  const auto again = detail::parse_window_state(detail::window_state_text(*windows));
  require(again.has_value() && *again == *windows);

  for (const auto& [label, saved] : *windows) {
    const Geometry geometry{
        .width = saved.width, .height = saved.height, .x = saved.x, .y = saved.y};
    for (const auto& areas : kLayouts) {
      const Geometry placed = detail::fit_to_work_areas(geometry, areas);
      const auto largest = std::ranges::max_element(
          areas, {}, [](const WorkArea& area) { return std::int64_t{area.width} * area.height; });
      require(placed.width >= detail::kMinimumRestoredWidth && placed.width <= largest->width);
      require(placed.height >= detail::kMinimumRestoredHeight && placed.height <= largest->height);
      require(can_be_taken_hold_of(placed, areas));
    }
  }
  return 0;
}
