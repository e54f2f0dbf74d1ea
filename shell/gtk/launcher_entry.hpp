#pragma once

#include <gio/gio.h>

#include <string>

namespace brelm::shell::gtk {

// Tells the docks on `bus` new values of the application's launcher entry
// (com.canonical.Unity.LauncherEntry): `properties` is an a{sv} builder, which this ends;
// `application_id` names the application's desktop file.
void publish_launcher_entry(GDBusConnection* bus, const std::string& application_id,
                            GVariantBuilder* properties);

}  // namespace brelm::shell::gtk
