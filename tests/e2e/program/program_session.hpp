#pragma once

// The running program as the desktop around it sees it: its window on the X display, which takes
// key presses as a keyboard would give them, and its launcher entry on the session bus, which the
// test reads and clicks as a dock does.

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

// A dock, as far as launcher entries go: it hears every launcher entry's "Update" signal, asks an
// entry with "Query", takes and gives up the bus name that a running dock owns, reads the dbusmenu
// menu that a "quicklist" property names, and clicks its items.
class LauncherDock {
 public:
  LauncherDock();
  LauncherDock(const LauncherDock&) = delete;
  LauncherDock& operator=(const LauncherDock&) = delete;
  ~LauncherDock();

  GDBusConnection* bus() const { return bus_.get(); }

  // What an Update signal or a Query answer told of an entry; a property it left out is none.
  struct Entry {
    std::string owner;  // the unique bus name of the entry's connection
    std::string path;   // the entry's object path
    std::string app_uri;
    std::optional<std::int64_t> count;
    std::optional<bool> count_visible;
    std::optional<std::string> quicklist;
  };
  // Every update heard so far, in order.
  const std::vector<Entry>& updates() const { return updates_; }
  // Iterates the GLib loop until an update after the first `heard` ones is `wanted`.
  std::optional<Entry> wait_for_update(std::size_t heard,
                                       const std::function<bool(const Entry&)>& wanted,
                                       std::chrono::seconds deadline);
  std::optional<Entry> query(const std::string& owner, const std::string& path);

  // Takes the name com.canonical.Unity, as a dock does when it starts; gives it up, as a dock
  // that ends. The name goes with this object at the latest.
  bool start_as_dock();
  void end_as_dock();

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
  bool dock_name_owned_ = false;
  std::vector<Entry> updates_;
};

}  // namespace brelm::testing
