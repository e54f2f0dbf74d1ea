#include "shell/gtk/badge.hpp"

#include <string>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/launcher_entry.hpp"

namespace brelm::shell::gtk {

namespace {

// The count a dock shows: none when it hides the badge.
std::optional<std::int64_t> shown(std::optional<std::int64_t> count) {
  if (count && *count > 0) return count;
  return std::nullopt;
}

}  // namespace

void Badge::set(std::optional<std::int64_t> count, GDBusConnection* bus) {
  // Pages tend to send their count on every change of their own state; a dock needs to hear only
  // what it would show differently, and the signal costs a bus round of its own.
  const bool unchanged = shown(count) == shown(count_);
  count_ = count;
  if (unchanged) return;
  GObjectPtr<GDBusConnection> session = GObjectPtr<GDBusConnection>::retain(bus);
  if (!session) {
    session =
        GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  }
  if (!session) return;

  const bool visible = count.has_value() && *count > 0;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(visible ? *count : 0));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(visible));
  publish_launcher_entry(session.get(), application_id_, &properties);
}

}  // namespace brelm::shell::gtk
