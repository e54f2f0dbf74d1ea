#pragma once

#include <gtk/gtk.h>

#include <string>

namespace brelm::shell::gtk {

// A test aid, since pages cannot see the native menu bar: when the environment variable
// BRELM_TEST_MENU_TRACE names a file, each menu bar a window gets is appended to it as one JSON
// line, read back from the GTK widgets: {"window": label, "menus": [{"label", "items"}, ...]},
// where an item is its label, "-" for a separator, or {"label", "items"} for a submenu.
void trace_menu_bar(const std::string& window_label, GtkMenuBar* bar);

}  // namespace brelm::shell::gtk
