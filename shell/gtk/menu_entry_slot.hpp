#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"
#include "shell/menu.hpp"

namespace brelm::shell::gtk {

// What picking an entry of a menu does: a plain item reports its id, a predefined item runs.
struct MenuPickActions {
  std::function<void(const std::string& id)> item_picked;
  std::function<void(const PredefinedMenuItem& item)> predefined_picked;
};

// One entry of a drop-down menu. Its shortcut answers from the moment the entry exists, while its
// widget is made only when the drop-down is first shown (make_widget). A changed entry takes its
// new form in place (change_to): the widget keeps its place, and the shortcut is registered again
// only when it changed.
class MenuEntrySlot {
 public:
  MenuEntrySlot(MenuEntry entry, GtkAccelGroup* shortcuts, const MenuPickActions& actions);
  MenuEntrySlot(const MenuEntrySlot&) = delete;
  MenuEntrySlot& operator=(const MenuEntrySlot&) = delete;
  ~MenuEntrySlot();

  const MenuEntry& entry() const { return entry_; }
  // The entry's widget, made on the first call; the caller puts it into the drop-down, which owns
  // it.
  GtkWidget* make_widget();
  // Null until make_widget.
  GtkWidget* widget() const { return widget_; }
  // Takes the form of `entry`. When the widget must be of another kind (a separator became an item,
  // or the Services item came or went), the old one is destroyed and the new one returned for the
  // caller to put in its place; otherwise null.
  GtkWidget* change_to(MenuEntry entry);

 private:
  struct Shortcut {
    guint keyval = 0;
    GdkModifierType modifiers{};
    bool answers = false;  // a disabled item shows its shortcut but does not answer it

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
  };
  static std::optional<Shortcut> shortcut_of(const MenuEntry& entry);
  void register_shortcut();
  void unregister_shortcut();
  void fill_widget();
  void picked() const;
  static void on_activate(GtkMenuItem* item, gpointer self);
  static gboolean on_shortcut(GtkAccelGroup* group, GObject* window, guint keyval,
                              GdkModifierType modifiers, gpointer self);

  MenuEntry entry_;
  GtkAccelGroup* shortcuts_;
  const MenuPickActions& actions_;
  std::optional<Shortcut> shortcut_;
  GClosure* shortcut_closure_ = nullptr;  // owned by the accelerator group while registered
  GtkWidget* widget_ = nullptr;           // owned by the drop-down
  SignalConnection activation_;
};

}  // namespace brelm::shell::gtk
