#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

namespace brelm::shell::gtk {

// The application's launcher badge. Docks on Linux (KDE, Ubuntu Dock, Dash to Dock, Plank) show
// the count that the Unity launcher-entry signal publishes for the application's desktop file.
class Badge {
 public:
  explicit Badge(std::string application_id) : application_id_(std::move(application_id)) {}

  // A count above zero shows; none (or zero and below) hides. Only a change of what shows is
  // published; without a bus the count is only kept.
  void set(std::optional<std::int64_t> count, GDBusConnection* bus);
  std::optional<std::int64_t> count() const { return count_; }

 private:
  std::string application_id_;
  std::optional<std::int64_t> count_;
};

}  // namespace brelm::shell::gtk
