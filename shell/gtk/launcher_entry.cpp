#include "shell/gtk/launcher_entry.hpp"

namespace brelm::shell::gtk {

void publish_launcher_entry(GDBusConnection* bus, const std::string& application_id,
                            GVariantBuilder* properties) {
  const std::string app_uri = "application://" + application_id + ".desktop";
  g_dbus_connection_emit_signal(bus, nullptr, "/com/canonical/unity/launcherentry/brelm",
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", app_uri.c_str(), properties), nullptr);
}

}  // namespace brelm::shell::gtk
