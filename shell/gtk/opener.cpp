/*
 * Hands the address to GIO's default-handler launch, without a launch context, and turns a failure
 * into the GError's message.
 */
#include "shell/gtk/opener.hpp"

#include <gio/gio.h>

#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

Result<void> open_with_default_handler(const std::string& address) {
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, error.out())) {
    return fail(error.message());
  }
  return {};
}

}  // namespace brelm::shell::gtk
