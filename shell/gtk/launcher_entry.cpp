#include "shell/gtk/launcher_entry.hpp"

#include <cstdio>
#include <memory>

#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

namespace {

constexpr const char* kEntryPath = "/com/canonical/unity/launcherentry/brelm";
constexpr const char* kEntryInterface = "com.canonical.Unity.LauncherEntry";
// The name a dock owns while it runs; a new owner is a dock that knows nothing of this program yet.
constexpr const char* kDockName = "com.canonical.Unity";

constexpr const char* kEntryIntrospection = R"(<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query">
      <arg type="s" name="app_uri" direction="out"/>
      <arg type="a{sv}" name="properties" direction="out"/>
    </method>
    <signal name="Update">
      <arg type="s" name="app_uri"/>
      <arg type="a{sv}" name="properties"/>
    </signal>
  </interface>
</node>)";

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};

// The count a dock shows: none when it hides the badge.
std::optional<std::int64_t> shown(std::optional<std::int64_t> count) {
  if (count && *count > 0) return count;
  return std::nullopt;
}

}  // namespace

std::string launcher_entry_app_uri(const std::string& application_id) {
  return "application://" + application_id + ".desktop";
}

LauncherEntry::LauncherEntry(const std::string& application_id)
    : app_uri_(launcher_entry_app_uri(application_id)) {}

LauncherEntry::~LauncherEntry() {
  if (dock_watch_ != 0) g_bus_unwatch_name(dock_watch_);
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_.get(), registration_);
}

void LauncherEntry::go_on_bus(GDBusConnection* bus) {
  if (bus == nullptr || bus_) return;
  bus_ = GObjectPtr<GDBusConnection>::retain(bus);

  GErrorPtr error;
  const std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(
      g_dbus_node_info_new_for_xml(kEntryIntrospection, error.out()));
  static const GDBusInterfaceVTable vtable{.method_call = on_method_call,
                                           .get_property = nullptr,
                                           .set_property = nullptr,
                                           .padding = {}};
  if (node) {
    registration_ = g_dbus_connection_register_object(
        bus, kEntryPath, g_dbus_node_info_lookup_interface(node.get(), kEntryInterface), &vtable,
        this, nullptr, error.out());
  }
  // Without it docks cannot ask; they still hear every Update.
  if (registration_ == 0) {
    std::fprintf(stderr, "Launcher entry: cannot answer docks' queries: %s\n",
                 error.message().c_str());
  }
  // Also reports a dock that is already there, which then hears what was set before this.
  dock_watch_ = g_bus_watch_name_on_connection(bus, kDockName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                               on_dock_appeared, nullptr, this, nullptr);
}

void LauncherEntry::set_badge(std::optional<std::int64_t> count) {
  // Pages tend to send their count on every change of their own state; a dock needs to hear only
  // what it would show differently, and the signal costs a bus round of its own.
  if (shown(count) == shown_count_) return;
  shown_count_ = shown(count);
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  add_badge(properties);
  send(g_variant_builder_end(&properties));
}

void LauncherEntry::set_quicklist(const std::string& path) {
  if (path == quicklist_) return;
  quicklist_ = path;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  add_quicklist(properties);
  send(g_variant_builder_end(&properties));
}

void LauncherEntry::publish() const {
  send(whole_state());
}

void LauncherEntry::add_badge(GVariantBuilder& properties) const {
  g_variant_builder_add(&properties, "{sv}", "count",
                        g_variant_new_int64(shown_count_.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible",
                        g_variant_new_boolean(shown_count_.has_value()));
}

void LauncherEntry::add_quicklist(GVariantBuilder& properties) const {
  g_variant_builder_add(&properties, "{sv}", "quicklist", g_variant_new_string(quicklist_.c_str()));
}

GVariant* LauncherEntry::whole_state() const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  add_badge(properties);
  add_quicklist(properties);
  return g_variant_builder_end(&properties);
}

void LauncherEntry::send(GVariant* properties) const {
  // Taken here, so that the properties go also when there is no bus to send them on.
  g_variant_ref_sink(properties);
  if (bus_) {
    g_dbus_connection_emit_signal(bus_.get(), nullptr, kEntryPath, kEntryInterface, "Update",
                                  g_variant_new("(s@a{sv})", app_uri_.c_str(), properties),
                                  nullptr);
  }
  g_variant_unref(properties);
}

void LauncherEntry::on_dock_appeared(GDBusConnection* /*bus*/, const gchar* /*name*/,
                                     const gchar* /*owner*/, gpointer self) {
  static_cast<const LauncherEntry*>(self)->publish();
}

void LauncherEntry::on_method_call(GDBusConnection* /*bus*/, const gchar* /*sender*/,
                                   const gchar* /*path*/, const gchar* /*interface*/,
                                   const gchar* /*method*/, GVariant* /*parameters*/,
                                   GDBusMethodInvocation* invocation, gpointer self) {
  // Query is the interface's one method; GDBus refuses any other name before this is reached.
  const auto& entry = *static_cast<const LauncherEntry*>(self);
  g_dbus_method_invocation_return_value(
      invocation, g_variant_new("(s@a{sv})", entry.app_uri_.c_str(), entry.whole_state()));
}

}  // namespace brelm::shell::gtk
