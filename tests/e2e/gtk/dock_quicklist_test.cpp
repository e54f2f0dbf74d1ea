// The Dock menu as the GTK backend serves it to docks, seen from inside the program's process: what
// the launcher entry says on the session bus, and when, next to when its menu server answers.
#include <fmt/format.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "src/dock/dock_menu.hpp"
#include "tests/e2e/gtk/fake_host.hpp"
#include "tests/support/glib_wait.hpp"

namespace brelm::testing {
namespace {

using namespace std::chrono_literals;
using shell::gtk::GObjectPtr;

constexpr auto kDeadline = 180s;

// The quicklist paths that the launcher entry's Update signals name as they leave the process.
class NamedQuicklists {
 public:
  explicit NamedQuicklists(GDBusConnection* bus)
      : bus_(GObjectPtr<GDBusConnection>::retain(bus)),
        filter_(g_dbus_connection_add_filter(bus, on_message, this, nullptr)) {}
  NamedQuicklists(const NamedQuicklists&) = delete;
  NamedQuicklists& operator=(const NamedQuicklists&) = delete;
  ~NamedQuicklists() { g_dbus_connection_remove_filter(bus_.get(), filter_); }

  std::vector<std::string> named() const {
    const std::lock_guard lock(mutex_);
    return named_;
  }

 private:
  // Runs on GDBus's own thread, for every message the connection sends or receives.
  static GDBusMessage* on_message(GDBusConnection* /*bus*/, GDBusMessage* message,
                                  gboolean incoming, gpointer self) {
    if (incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL ||
        g_strcmp0(g_dbus_message_get_member(message), "Update") != 0) {
      return message;
    }
    GVariant* properties = g_variant_get_child_value(g_dbus_message_get_body(message), 1);
    const gchar* quicklist = nullptr;
    if (g_variant_lookup(properties, "quicklist", "&s", &quicklist)) {
      auto& recorder = *static_cast<NamedQuicklists*>(self);
      const std::lock_guard lock(recorder.mutex_);
      recorder.named_.emplace_back(quicklist);
    }
    g_variant_unref(properties);
    return message;
  }

  GObjectPtr<GDBusConnection> bus_;
  guint filter_;
  mutable std::mutex mutex_;
  std::vector<std::string> named_;
};

// Whether the object at `path` of this connection answers a dbusmenu call over the bus.
bool menu_answers(GDBusConnection* bus, const std::string& path) {
  struct Answer {
    bool came = false;
    bool ok = false;
  } answer;
  g_dbus_connection_call(
      bus, g_dbus_connection_get_unique_name(bus), path.c_str(), "com.canonical.dbusmenu",
      "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto& answered = *static_cast<Answer*>(data);
        GVariant* layout =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        answered.ok = layout != nullptr;
        if (layout != nullptr) g_variant_unref(layout);
        answered.came = true;
      },
      &answer);
  iterate_until([&] { return answer.came; }, kDeadline);
  return answer.ok;
}

// Sets a Dock menu in the running backend and follows what the launcher entry says of it.
void set_and_clear_a_dock_menu(shell::Backend& backend) {
  const auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  ASSERT_TRUE(bus);
  const NamedQuicklists recorder(bus.get());
  add_dock_menu_to_delegate();
  set_dock_entries(
      {{.id = "say.hello", .label = "Say Hello"}, {.id = "reload", .label = "Reload"}});
  backend.dock_menu_changed();
  // All that the program has sent is out now, and the loop has not turned since the menu server
  // was made: it cannot be on the bus yet.
  g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
  EXPECT_EQ(recorder.named(), std::vector<std::string>{})
      << "the quicklist was named before its server could answer";

  ASSERT_TRUE(iterate_until([&] { return !recorder.named().empty(); }, kDeadline));
  const std::string path = recorder.named().front();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(menu_answers(bus.get(), path));

  // A Dock menu that goes is named gone at once: its server stays.
  set_dock_entries({});
  backend.dock_menu_changed();
  g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
  EXPECT_EQ(recorder.named(), (std::vector<std::string>{path, ""}));
}

TEST(GtkDockQuicklist, IsNamedOnlyOnceItsMenuServerAnswersOnTheBus) {
  FakeHost host;
  const auto backend = shell::gtk::make_backend(
      fmt::format("org.brelm.GtkDockQuicklistTest.p{}", getpid()), {"e2e_gtk_menu"});
  backend->attach(host);
  host.on_ready = [&] {
    set_and_clear_a_dock_menu(*backend);
    backend->request_exit();
  };
  backend->run();
}

}  // namespace
}  // namespace brelm::testing
