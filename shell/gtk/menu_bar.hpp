#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"
#include "shell/menu.hpp"

namespace brelm::shell::gtk {

// The menu bar of one window: a GtkMenuBar at the top of the window's layout box, and an
// accelerator group on the window for the items' shortcuts. Dropping it takes both away, so a new
// bar never shares the window with the shortcuts of the old one.
class WindowMenuBar {
 public:
  struct Actions {
    std::function<void(const std::string& id)> item_picked;
    std::function<void(const PredefinedMenuItem& item)> predefined_picked;
  };

  WindowMenuBar(GtkWindow* window, GtkBox* layout, const MenuBar& bar, Actions actions);
  WindowMenuBar(const WindowMenuBar&) = delete;
  WindowMenuBar& operator=(const WindowMenuBar&) = delete;
  ~WindowMenuBar();

  GtkMenuBar* get() const { return GTK_MENU_BAR(bar_.get()); }

 private:
  // What one activatable item reports; its address is the signal handler's data.
  struct Pick {
    WindowMenuBar* owner;
    MenuEntry entry;
  };

  GtkWidget* make_submenu(const Submenu& submenu);
  GtkWidget* make_item(const MenuEntry& entry);
  Pick* report_picks(GtkWidget* item, MenuEntry entry);
  void add_shortcut(GtkWidget* item, const Accelerator& accelerator, Pick* pick);
  static void on_activate(GtkMenuItem* item, gpointer pick);
  static gboolean on_shortcut(GtkAccelGroup* group, GObject* window, guint keyval,
                              GdkModifierType modifiers, gpointer pick);

  GObjectPtr<GtkWindow> window_;
  GObjectPtr<GtkAccelGroup> accelerators_;
  GObjectPtr<GtkWidget> bar_;
  Actions actions_;
  std::vector<std::unique_ptr<Pick>> picks_;
  std::vector<SignalConnection> activations_;
};

}  // namespace brelm::shell::gtk
