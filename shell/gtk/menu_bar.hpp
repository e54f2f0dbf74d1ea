#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/menu_entry_slot.hpp"
#include "shell/gtk/signal_connection.hpp"
#include "shell/menu.hpp"

namespace brelm::shell::gtk {

// The menu bar of one window: a GtkMenuBar at the top of the window's layout box, and an
// accelerator group on the window for the items' shortcuts. Dropping it takes both away, so a new
// bar never shares the window with the shortcuts of the old one.
//
// A bar may hold hundreds of items that are rarely all seen, so each drop-down makes its items when
// it is first shown, while every shortcut answers from the start. A new description changes the bar
// in place: the GtkMenuBar stays (and with it its height, so the web view below keeps its size),
// and only the titles and entries that differ change.
class WindowMenuBar {
 public:
  using Actions = MenuPickActions;

  WindowMenuBar(GtkWindow* window, GtkBox* layout, const MenuBar& bar, Actions actions);
  WindowMenuBar(const WindowMenuBar&) = delete;
  WindowMenuBar& operator=(const WindowMenuBar&) = delete;
  ~WindowMenuBar();

  GtkMenuBar* get() const { return GTK_MENU_BAR(bar_.get()); }

  void update(const MenuBar& bar);
  // Makes the items of every drop-down not shown yet, as showing each one would.
  void make_every_drop_down();

 private:
  // One menu of the bar: its title in the bar and its drop-down.
  struct Menu {
    GtkWidget* title = nullptr;      // owned by the bar
    GtkWidget* drop_down = nullptr;  // owned by the title
    std::vector<std::unique_ptr<MenuEntrySlot>> slots;
    bool made = false;  // the drop-down holds the slots' widgets
    SignalConnection shown;
  };

  std::unique_ptr<Menu> make_menu(const Submenu& submenu);
  void update_menu(Menu& menu, const Submenu& submenu);
  static void make_drop_down(Menu& menu);
  static void on_drop_down_shown(GtkWidget* drop_down, gpointer menu);

  GObjectPtr<GtkWindow> window_;
  GObjectPtr<GtkAccelGroup> accelerators_;
  GObjectPtr<GtkWidget> bar_;
  Actions actions_;
  std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace brelm::shell::gtk
