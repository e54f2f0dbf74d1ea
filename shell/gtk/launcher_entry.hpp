#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::shell::gtk {

// The address under which docks know the application: they match it to the desktop file
// "<application id>.desktop", the name a D-Bus activatable application's desktop file has.
std::string launcher_entry_app_uri(const std::string& application_id);

// The application's launcher entry (com.canonical.Unity.LauncherEntry), through which docks on
// Linux (Ubuntu's dock, Dash to Dock, Plank, KDE's task manager) show a badge count and a
// quicklist on the program's icon. A dock may start after the program (at login, or when it
// restarts) and would never hear of what changed before, so besides each change as it happens the
// entry sends its whole state whenever a dock takes the bus name com.canonical.Unity, and answers
// a dock's Query with it.
class LauncherEntry {
 public:
  explicit LauncherEntry(const std::string& application_id);
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;
  ~LauncherEntry();

  // Puts the entry on `bus` once the application has one; until then (and without a session bus)
  // it only keeps its state.
  void go_on_bus(GDBusConnection* bus);

  // A count above zero shows; none (or zero and below) hides. Only a change of what shows is sent.
  void set_badge(std::optional<std::int64_t> count);
  // The object path of the com.canonical.dbusmenu menu that docks show on the icon; empty for
  // none. Only a change is sent.
  void set_quicklist(const std::string& path);

  // Sends the whole state in one Update signal.
  void publish() const;

 private:
  void add_badge(GVariantBuilder& properties) const;
  void add_quicklist(GVariantBuilder& properties) const;
  GVariant* whole_state() const;
  void send(GVariant* properties) const;

  static void on_dock_appeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                               gpointer self);
  static void on_method_call(GDBusConnection* bus, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);

  std::string app_uri_;
  std::optional<std::int64_t> shown_count_;
  std::string quicklist_;
  GObjectPtr<GDBusConnection> bus_;
  guint registration_ = 0;
  guint dock_watch_ = 0;
};

}  // namespace brelm::shell::gtk
