#pragma once

// The running program as the desktop around it sees it: its window on the X display, which takes
// key presses as a keyboard would give them, and its launcher entry on the session bus, which the
// test reads and clicks as a dock does.

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::testing {

// The connection that owns the program's well-known bus name (its GApplication id) and its
// process; none when nobody owns the name before the deadline.
struct ProgramOnTheBus {
  std::string unique_name;
  pid_t pid = -1;
};
std::optional<ProgramOnTheBus> program_on_the_bus(GDBusConnection* bus,
                                                  const std::string& application_id,
                                                  std::chrono::seconds deadline);

// Gives the keyboard focus to the mapped top-level window of process `pid` on the default display
// and presses Control with `key` (an X keysym name such as "q"), through the XTEST extension: the
// events reach the window as the X server's own key events. False when no such window shows before
// the deadline.
bool press_control_key(pid_t pid, const char* key, std::chrono::seconds deadline);

// A dock, as far as quicklists go: it hears every launcher entry's "Update" signal, reads the
// dbusmenu menu that a "quicklist" property names, and clicks its items.
class LauncherDock {
 public:
  LauncherDock();
  LauncherDock(const LauncherDock&) = delete;
  LauncherDock& operator=(const LauncherDock&) = delete;
  ~LauncherDock();

  GDBusConnection* bus() const { return bus_.get(); }

  struct Quicklist {
    std::string owner;  // the unique bus name that sent the entry
    std::string path;
  };
  // Iterates the GLib loop until the entry for `app_uri` from `owner` names a quicklist.
  std::optional<Quicklist> wait_for_quicklist(const std::string& owner, const std::string& app_uri,
                                              std::chrono::seconds deadline);

  struct Item {
    int id = 0;
    std::string label;
  };
  // Tells the menu it is about to be shown, then reads its top-level items, in order.
  std::vector<Item> items(const Quicklist& quicklist);
  void click(const Quicklist& quicklist, int item_id);

 private:
  static void on_update(GDBusConnection* bus, const gchar* sender, const gchar* path,
                        const gchar* interface, const gchar* signal, GVariant* parameters,
                        gpointer self);

  shell::gtk::GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  struct Update {
    std::string sender;
    std::string app_uri;
    std::string quicklist;
  };
  std::vector<Update> updates_;
};

}  // namespace brelm::testing
