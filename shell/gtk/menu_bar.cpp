#include "shell/gtk/menu_bar.hpp"

#include <algorithm>
#include <utility>

namespace brelm::shell::gtk {

WindowMenuBar::WindowMenuBar(GtkWindow* window, GtkBox* layout, const MenuBar& bar, Actions actions)
    : window_(GObjectPtr<GtkWindow>::retain(window)),
      accelerators_(GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new())),
      bar_(GObjectPtr<GtkWidget>::sink(gtk_menu_bar_new())),
      actions_(std::move(actions)) {
  update(bar);
  gtk_window_add_accel_group(window, accelerators_.get());
  gtk_box_pack_start(layout, bar_.get(), FALSE, FALSE, 0);
  gtk_widget_show(bar_.get());
}

WindowMenuBar::~WindowMenuBar() {
  // The slots first: they hand their shortcuts back to the group while it is still there.
  menus_.clear();
  gtk_widget_destroy(bar_.get());
  // A window that GTK already destroyed may have let go of its groups by itself.
  GSList* groups = gtk_accel_groups_from_object(G_OBJECT(window_.get()));
  if (g_slist_find(groups, accelerators_.get()) != nullptr) {
    gtk_window_remove_accel_group(window_.get(), accelerators_.get());
  }
}

// The Window and Help roles mean nothing to GTK (no window list, no help search), so those menus
// show as ordinary ones.
void WindowMenuBar::update(const MenuBar& bar) {
  const std::size_t kept = std::min(menus_.size(), bar.menus.size());
  for (std::size_t i = 0; i < kept; ++i) update_menu(*menus_[i], bar.menus[i]);
  while (menus_.size() > bar.menus.size()) {
    GtkWidget* title = menus_.back()->title;
    menus_.pop_back();
    gtk_widget_destroy(title);
  }
  for (std::size_t i = kept; i < bar.menus.size(); ++i) {
    menus_.push_back(make_menu(bar.menus[i]));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_.get()), menus_.back()->title);
  }
}

std::unique_ptr<WindowMenuBar::Menu> WindowMenuBar::make_menu(const Submenu& submenu) {
  auto menu = std::make_unique<Menu>();
  menu->title = gtk_menu_item_new_with_label(submenu.title.c_str());
  // The bar takes the window's width and never more: a GtkMenuBar asks for the whole width of its
  // titles, which would widen the window past the screen for a page's ten long titles. Titles that
  // do not fit end in an ellipsis instead, the shortest shown whole first.
  gtk_label_set_ellipsize(GTK_LABEL(gtk_bin_get_child(GTK_BIN(menu->title))), PANGO_ELLIPSIZE_END);
  gtk_widget_set_sensitive(menu->title, submenu.enabled);
  menu->drop_down = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(menu->title), menu->drop_down);
  for (const MenuEntry& entry : submenu.items) {
    menu->slots.push_back(std::make_unique<MenuEntrySlot>(entry, accelerators_.get(), actions_));
  }
  // GTK shows the drop-down before it measures and places it, so items made here are in it from
  // its first frame, and keyboard navigation finds them.
  menu->shown =
      SignalConnection(menu->drop_down, "show", G_CALLBACK(on_drop_down_shown), menu.get());
  gtk_widget_show(menu->title);
  return menu;
}

void WindowMenuBar::update_menu(Menu& menu, const Submenu& submenu) {
  if (gtk_menu_item_get_label(GTK_MENU_ITEM(menu.title)) != submenu.title) {
    gtk_menu_item_set_label(GTK_MENU_ITEM(menu.title), submenu.title.c_str());
  }
  gtk_widget_set_sensitive(menu.title, submenu.enabled);

  const std::size_t kept = std::min(menu.slots.size(), submenu.items.size());
  for (std::size_t i = 0; i < kept; ++i) {
    MenuEntrySlot& slot = *menu.slots[i];
    if (slot.entry() == submenu.items[i]) continue;
    if (GtkWidget* replacement = slot.change_to(submenu.items[i])) {
      gtk_menu_shell_insert(GTK_MENU_SHELL(menu.drop_down), replacement, static_cast<gint>(i));
    }
  }
  while (menu.slots.size() > submenu.items.size()) {
    GtkWidget* widget = menu.slots.back()->widget();
    menu.slots.pop_back();
    if (widget != nullptr) gtk_widget_destroy(widget);
  }
  for (std::size_t i = kept; i < submenu.items.size(); ++i) {
    menu.slots.push_back(
        std::make_unique<MenuEntrySlot>(submenu.items[i], accelerators_.get(), actions_));
    if (menu.made) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.drop_down), menu.slots.back()->make_widget());
    }
  }
}

void WindowMenuBar::make_drop_down(Menu& menu) {
  if (menu.made) return;
  menu.made = true;
  for (const auto& slot : menu.slots) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.drop_down), slot->make_widget());
  }
}

void WindowMenuBar::make_every_drop_down() {
  for (const auto& menu : menus_) make_drop_down(*menu);
}

void WindowMenuBar::on_drop_down_shown(GtkWidget* /*drop_down*/, gpointer menu) {
  make_drop_down(*static_cast<Menu*>(menu));
}

}  // namespace brelm::shell::gtk
