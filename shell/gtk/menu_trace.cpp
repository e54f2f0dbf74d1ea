/*
 * Writes a window's menu bar, as read back from the GTK widgets, to the file named by
 * BRELM_TEST_MENU_TRACE as one JSON line per call. trace_menu_bar first makes every drop-down,
 * because items exist as widgets only once their drop-down has been shown, then measures the
 * toplevel and appends the line; describe_items turns each menu shell into a JSON array.
 */
#include "shell/gtk/menu_trace.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace brelm::shell::gtk {

namespace {

// Recurses into each item's submenu, so the nesting of the JSON follows the widgets; a separator
// becomes "-" and an item with a null label becomes "".
nlohmann::json describe_items(GtkMenuShell* shell) {
  nlohmann::json items = nlohmann::json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* child = children; child != nullptr; child = child->next) {
    auto* widget = GTK_WIDGET(child->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      items.push_back("-");
      continue;
    }
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    const std::string text = label != nullptr ? label : "";
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
      items.push_back({{"label", text}, {"items", describe_items(GTK_MENU_SHELL(submenu))}});
    } else {
      items.push_back(text);
    }
  }
  // gtk_container_get_children hands back a new list without references on its widgets, so only
  // the list itself is freed.
  g_list_free(children);
  return items;
}

}  // namespace

void trace_menu_bar(const std::string& window_label, WindowMenuBar& bar) {
  const char* path = g_getenv("BRELM_TEST_MENU_TRACE");
  // An unset or empty variable stops here, before any drop-down is made, so ordinary runs keep
  // their drop-downs lazy.
  if (path == nullptr || *path == '\0') return;
  // What each menu shows once opened.
  bar.make_every_drop_down();
  int window_minimum_width = 0;
  gtk_widget_get_preferred_width(gtk_widget_get_toplevel(GTK_WIDGET(bar.get())),
                                 &window_minimum_width, nullptr);
  const nlohmann::json line{{"window", window_label},
                            {"menus", describe_items(GTK_MENU_SHELL(bar.get()))},
                            {"window_minimum_width", window_minimum_width}};
  // Append mode keeps the lines of earlier calls.
  std::ofstream(path, std::ios::app) << line.dump() << '\n';
}

}  // namespace brelm::shell::gtk
