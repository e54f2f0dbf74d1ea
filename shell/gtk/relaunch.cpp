#include "shell/gtk/relaunch.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "shell/gtk/glib_memory.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::shell::gtk {

namespace {

// Ample on a loaded machine: the new program owns its name before it builds its first window.
constexpr guint kStartSeconds = 60;

GVariantPtr call_bus(GDBusConnection* bus, const char* method, GVariant* parameters,
                     GErrorPtr& error) {
  return GVariantPtr(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
}

// Asked in the queue: a new program that took the name and failed may still be ending, and this
// instance owns the name again as soon as it has gone.
void take_name_back(GDBusConnection* bus, const std::string& name) {
  GErrorPtr error;
  call_bus(bus, "RequestName", g_variant_new("(su)", name.c_str(), 0U), error);
  if (error) {
    fmt::print(stderr, "could not take back the name {} on the session bus: {}\n", name,
               error.message());
  }
}

std::string ended_text(const std::filesystem::path& executable, int status) {
  if (WIFSIGNALED(status)) {
    return fmt::format("{} was ended by signal {} before it was running", executable.string(),
                       WTERMSIG(status));
  }
  return fmt::format("{} ended with exit code {} before it was running", executable.string(),
                     WEXITSTATUS(status));
}

// One relaunch, held by each GLib source that watches it.
struct Relaunch {
  std::filesystem::path executable;
  GObjectPtr<GDBusConnection> bus;
  std::string name;
  std::function<void(Result<void>)> started;  // empty once answered
  GPid pid = 0;
  guint name_watch = 0;
  guint deadline = 0;

  void answer(Result<void> outcome) {
    if (!started) return;
    if (name_watch != 0) g_bus_unwatch_name(std::exchange(name_watch, 0));
    if (deadline != 0) g_source_remove(std::exchange(deadline, 0));
    if (!outcome && bus) take_name_back(bus.get(), name);
    std::exchange(started, nullptr)(std::move(outcome));
  }
};

using SharedRelaunch = std::shared_ptr<Relaunch>;

gpointer hold(const SharedRelaunch& relaunch) {
  return new SharedRelaunch(relaunch);
}
void release(gpointer held) {
  delete static_cast<SharedRelaunch*>(held);
}
// A copy for the length of a callback, which may end the source that holds the relaunch.
SharedRelaunch held(gpointer data) {
  return *static_cast<SharedRelaunch*>(data);
}

void on_name_appeared(GDBusConnection* bus, const gchar* /*name*/, const gchar* owner,
                      gpointer data) {
  // This instance itself, until its release of the name has reached the bus.
  if (g_strcmp0(owner, g_dbus_connection_get_unique_name(bus)) == 0) return;
  held(data)->answer({});
}

void on_exited(GPid pid, gint status, gpointer data) {
  const SharedRelaunch relaunch = held(data);
  g_spawn_close_pid(pid);
  relaunch->answer(fail(ended_text(relaunch->executable, status)));
}

gboolean on_deadline(gpointer data) {
  const SharedRelaunch relaunch = held(data);
  relaunch->deadline = 0;  // this source ends as this call returns
  // Not reaped before its child watch has run, so the process id is still the new program's.
  ::kill(relaunch->pid, SIGKILL);
  relaunch->answer(fail(fmt::format("{} was not running after {} seconds, so it was ended",
                                    relaunch->executable.string(), kStartSeconds)));
  return G_SOURCE_REMOVE;
}

}  // namespace

void relaunch(const std::filesystem::path& executable, GDBusConnection* bus,
              const std::string& name, std::function<void(Result<void>)> started) {
  auto relaunch =
      std::make_shared<Relaunch>(Relaunch{.executable = executable,
                                          .bus = GObjectPtr<GDBusConnection>::retain(bus),
                                          .name = name,
                                          .started = std::move(started)});
  if (bus != nullptr) {
    GErrorPtr error;
    call_bus(bus, "ReleaseName", g_variant_new("(s)", name.c_str()), error);
    if (error) {
      std::exchange(relaunch->started, nullptr)(fail(fmt::format(
          "could not give up the name {} on the session bus: {}", name, error.message())));
      return;
    }
    relaunch->name_watch =
        g_bus_watch_name_on_connection(bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       on_name_appeared, nullptr, hold(relaunch), release);
    relaunch->deadline = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kStartSeconds, on_deadline,
                                                    hold(relaunch), release);
  }
  std::string path = executable.string();
  std::array<char*, 2> argv{path.data(), nullptr};
  GErrorPtr error;
  // GLib closes every descriptor but the standard three in the child, so the new program holds
  // nothing of this one's (its bus connection, its web engine's sockets, an install's lock).
  if (g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                    &relaunch->pid, error.out()) == FALSE) {
    relaunch->answer(fail(error.message()));
    return;
  }
  g_child_watch_add_full(G_PRIORITY_DEFAULT, relaunch->pid, on_exited, hold(relaunch), release);
  if (bus == nullptr) relaunch->answer({});
}

}  // namespace brelm::shell::gtk
