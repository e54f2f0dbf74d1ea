/*
 * Keeps one process-wide zoom factor and steps it through ZOOM_LEVELS. zoom_after is a pure
 * lookup, and apply_zoom is the only writer of the stored factor: it computes and sends the new
 * value while holding the mutex.
 */
#include "src/menu/zoom_action.hpp"

#include <algorithm>
#include <ranges>

namespace brelm {

namespace {

// This lets a factor that is almost a level count as that level. For example, zooming in from
// 0.9996 looks for a level above 1.0006 and gives 1.1, not 1.0.
constexpr double kZoomTolerance = 0.001;

std::mutex zoom_mutex;
double ZOOM = 1.0;  // guarded by zoom_mutex

}  // namespace

double zoom_after(ZoomStep step, double current) {
  switch (step) {
    case ZoomStep::In: {
      const auto larger = std::ranges::find_if(
          ZOOM_LEVELS, [current](double level) { return level > current + kZoomTolerance; });
      return larger != ZOOM_LEVELS.end() ? *larger : current;
    }
    case ZoomStep::Out: {
      // Searching the levels in reverse makes find_if return the largest level below the current
      // one, so Out from 1.0 gives 0.9.
      const auto descending = ZOOM_LEVELS | std::views::reverse;
      const auto smaller = std::ranges::find_if(
          descending, [current](double level) { return level < current - kZoomTolerance; });
      return smaller != descending.end() ? *smaller : current;
    }
    case ZoomStep::ActualSize:
      return 1.0;
  }
  // Reached only for a ZoomStep value outside the three named ones.
  return current;
}

void apply_zoom(const shell::WebView& webview, ZoomStep step) {
  const std::lock_guard lock(zoom_mutex);
  ZOOM = zoom_after(step, ZOOM);
  (void)webview.set_zoom(ZOOM);
}

}  // namespace brelm
