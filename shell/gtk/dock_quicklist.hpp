#pragma once

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <string>
#include <vector>

#include "platform/objc/runtime.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/launcher_entry.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// The Dock menu on Linux, where the Dock is the launcher: the menu that the application's delegate
// answers to applicationDockMenu: is served on the session bus as a com.canonical.dbusmenu menu,
// and the application's launcher entry (com.canonical.Unity.LauncherEntry) names it as its
// "quicklist", which docks that show quicklists (Ubuntu's dock, Dash to Dock, Plank, KDE's task
// manager) show on the program's icon. As AppKit does, it asks the delegate for the menu, here on
// every change and whenever a dock is about to show it, and sends a picked item's action to the
// item's target with the item as sender. A dock reads the menu as soon as it hears of it, so the
// launcher entry names it only once its server answers on the bus.
class DockQuicklist {
 public:
  // `bus` is the application's (none: no session bus, nobody to serve the menu to).
  DockQuicklist(GDBusConnection* bus, LauncherEntry& entry);
  DockQuicklist(const DockQuicklist&) = delete;
  DockQuicklist& operator=(const DockQuicklist&) = delete;
  ~DockQuicklist();

  // Asks the delegate again and tells the launcher entry where the menu is, or that there is none.
  void refresh();

 private:
  struct ExportedItem {
    objc::id item;
    std::string title;
    friend bool operator==(const ExportedItem&, const ExportedItem&) = default;
  };

  // Serves the delegate's current answer; an unchanged menu keeps its served items (and their ids,
  // which a dock may already hold).
  void export_delegate_menu();
  void clear_served_items();
  void pick(DbusmenuMenuitem* served);
  void announce();
  // Calls the server over the bus, as a dock would, until it answers.
  void ask_the_server();
  void ask_again_later();

  static gboolean on_about_to_show(DbusmenuMenuitem* root, gpointer self);
  static void on_item_activated(DbusmenuMenuitem* served, guint timestamp, gpointer self);
  static void on_server_answer(GObject* bus, GAsyncResult* result, gpointer self);
  static gboolean on_ask_again(gpointer self);

  LauncherEntry& entry_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;
  SignalConnection about_to_show_;
  GObjectPtr<GCancellable> asking_;  // cancelled when this goes, before an answer can reach it
  int asks_made_ = 0;
  guint next_ask_ = 0;  // the timer of the next call, removed when this goes
  bool server_answers_ = false;
  // The menu being served, kept alive while it is, as AppKit keeps a menu it shows.
  objc::Owned menu_;
  std::vector<ExportedItem> exported_;
  std::vector<GObjectPtr<DbusmenuMenuitem>> served_;  // the dbusmenu item of exported_[i]
  std::vector<SignalConnection> activations_;
};

}  // namespace brelm::shell::gtk
