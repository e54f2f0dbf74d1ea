// Writes the program's icon as PNG files for the install rules, so that the desktop's menus and
// docks show the image the program's windows show.
//
//   write_icons <folder> <size>...    writes <folder>/<size>.png for each size
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/gtk/glib_memory.hpp"
#include "shell/gtk/icon.hpp"
#include "src/config/default_icon.hpp"

namespace {

using brelm::shell::gtk::GErrorPtr;

bool write_icon(const std::filesystem::path& folder, std::string_view size_text) {
  unsigned size = 0;
  const auto [end, failed] =
      std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (failed != std::errc() || end != size_text.data() + size_text.size() || size == 0) {
    std::fprintf(stderr, "write_icons: %.*s is not an icon size\n",
                 static_cast<int>(size_text.size()), size_text.data());
    return false;
  }
  auto pixbuf = brelm::shell::gtk::pixbuf_from_image(brelm::config::program_icon(size));
  if (!pixbuf) {
    std::fprintf(stderr, "write_icons: %s\n", pixbuf.error().message.c_str());
    return false;
  }
  const auto file = folder / (std::string(size_text) + ".png");
  GErrorPtr error;
  if (gdk_pixbuf_save(pixbuf->get(), file.c_str(), "png", error.out(), nullptr) == FALSE) {
    std::fprintf(stderr, "write_icons: %s: %s\n", file.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_icons <folder> <size>...\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    if (!write_icon(folder, argv[i])) return 1;
  }
  return 0;
}
