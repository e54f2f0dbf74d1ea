/*
 * Turns raw RGBA pixels into a GdkPixbuf for a window icon. An image with no width, no height and
 * no bytes is no icon and gives a null pointer; any other image must have nonzero sides, each at
 * most INT_MAX / 4, and exactly width × height × 4 bytes.
 */
#include "shell/gtk/icon.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace brelm::shell::gtk {

Result<GObjectPtr<GdkPixbuf>> pixbuf_from_image(const Image& image) {
  if (image.width == 0 && image.height == 0 && image.rgba.empty()) return GObjectPtr<GdkPixbuf>();
  // Caps each side so that the row stride `width * 4` fits in an int: at most 536870911 pixels, or
  // 2147483644 bytes per row.
  constexpr std::uint64_t kMaxSide = std::numeric_limits<int>::max() / 4;
  // Counted in 64 bits so that large sides cannot wrap: 65536 × 65536 needs 17179869184 bytes.
  const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      expected != image.rgba.size()) {
    return fail(fmt::format("Invalid window icon: {}x{} pixels need {} bytes of RGBA, got {}",
                            image.width, image.height, expected, image.rgba.size()));
  }
  GBytes* pixels = g_bytes_new(image.rgba.data(), image.rgba.size());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(image.width * 4)));
  // The pixbuf holds its own reference to the bytes, which copied the pixels, so dropping this one
  // leaves the pixel data alive.
  g_bytes_unref(pixels);
  return pixbuf;
}

}  // namespace brelm::shell::gtk
