#pragma once

#include <string>

#include "shell/gtk/menu_bar.hpp"

namespace brelm::shell::gtk {

// A test aid, since pages cannot see the native menu bar: when the environment variable
// BRELM_TEST_MENU_TRACE names a file, each menu bar a window gets or changes to is appended to it
// as one JSON line, read back from the GTK widgets with every drop-down made as if it had been
// opened: {"window": label, "menus": [{"label", "items"}, ...], "window_minimum_width": pixels},
// where an item is its label, "-" for a separator, or {"label", "items"} for a submenu, and the
// width is the narrowest the window can be with this bar, as GTK measures it at once (a window
// narrower than that is widened at GTK's next layout).
void trace_menu_bar(const std::string& window_label, WindowMenuBar& bar);

}  // namespace brelm::shell::gtk
