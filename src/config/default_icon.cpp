#include "src/config/default_icon.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace brelm::config {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kBackground{0x2b, 0x59, 0xc3};
constexpr Rgb kMark{0xff, 0xff, 0xff};

// Coverage of a pixel by a disc, with a one-pixel soft edge so the outline is smooth.
double disc_coverage(double x, double y, double cx, double cy, double radius) {
  const double distance = std::hypot(x - cx, y - cy);
  return std::clamp(radius - distance + 0.5, 0.0, 1.0);
}

}  // namespace

// A blue disc on a transparent square with a white bar and dot: drawn rather than stored, so the
// repository carries no binary image, and at any size the same image. Its shapes are laid out on
// the 32 × 32 grid of the window icon; every edge is a pixel wide at any size.
shell::Image program_icon(unsigned size) {
  shell::Image icon{.width = size, .height = size, .rgba = {}};
  icon.rgba.reserve(std::size_t{size} * size * 4);
  const double scale = size / static_cast<double>(DEFAULT_ICON_SIZE);
  const double centre = size / 2.0;
  for (unsigned row = 0; row < size; ++row) {
    for (unsigned column = 0; column < size; ++column) {
      const double x = column + 0.5;
      const double y = row + 0.5;
      const double disc = disc_coverage(x, y, centre, centre, 15 * scale);
      const bool in_bar = x >= 11 * scale && x <= 15 * scale && y >= 8 * scale && y <= 24 * scale;
      const double dot = disc_coverage(x, y, 19.5 * scale, 19.5 * scale, 4 * scale);
      const double mark = in_bar ? 1.0 : dot;
      auto mix = [mark](std::uint8_t base, std::uint8_t over) {
        return static_cast<std::uint8_t>(std::lround(base + (over - base) * mark));
      };
      icon.rgba.push_back(mix(kBackground.r, kMark.r));
      icon.rgba.push_back(mix(kBackground.g, kMark.g));
      icon.rgba.push_back(mix(kBackground.b, kMark.b));
      icon.rgba.push_back(static_cast<std::uint8_t>(std::lround(disc * 255)));
    }
  }
  return icon;
}

shell::Image default_window_icon() {
  return program_icon(DEFAULT_ICON_SIZE);
}

}  // namespace brelm::config
