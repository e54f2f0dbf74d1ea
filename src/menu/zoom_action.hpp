#pragma once

#include <array>
#include <mutex>

#include "shell/handles.hpp"

namespace brelm {

// The zoom factors that Zoom In and Zoom Out step through, in ascending order.
inline constexpr std::array<double, 11> ZOOM_LEVELS = {0.5, 0.67, 0.75, 0.8,  0.9, 1.0,
                                                       1.1, 1.25, 1.5,  1.75, 2.0};

enum class ZoomStep { In, Out, ActualSize };

// The factor after `step` from `current`: the next level above (or below) by more than 0.001, or
// `current` itself at the end of the levels; 1.0 for ActualSize.
double zoom_after(ZoomStep step, double current);

// Steps the `main` web view's zoom factor, which starts at 1.0 and is never read back from the web
// view: the new factor is kept and sent to the web view under one lock, so steps apply one at a
// time, in order. The web view's failure is ignored.
void apply_zoom(const shell::WebView& webview, ZoomStep step);

}  // namespace brelm
