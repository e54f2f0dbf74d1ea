#pragma once

#include <span>

#include "shell/backend.hpp"

namespace brelm::shell::detail {

// Restored windows are never smaller than this, whatever the file says.
inline constexpr int kMinimumRestoredWidth = 200;
inline constexpr int kMinimumRestoredHeight = 150;

// How much of a window must be on a monitor for the user to take hold of it: its top edge (where
// the title bar is) inside the monitor's work area with this much of the window below it, and this
// much of its width on that monitor.
inline constexpr int kGrabStripWidth = 100;
inline constexpr int kGrabStripHeight = 40;

// A saved size and place made to fit the monitors present now. The size is kept between the
// minimum above and the largest work area. A place that leaves no grab strip on any work area is
// dropped, and the window is centred on the first (primary) one. With no work areas known the
// geometry stays as it is. Only the size and place change.
Backend::Geometry fit_to_work_areas(Backend::Geometry geometry,
                                    std::span<const Backend::WorkArea> work_areas);

}  // namespace brelm::shell::detail
