/*
 * Registers the runtime classes once per process, superclasses first; every later call returns at
 * once.
 */
#include <mutex>

#include "platform/appkit/appkit.hpp"
#include "platform/appkit/classes.hpp"

namespace brelm::appkit {

void load() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    detail::register_ns_object();
    detail::register_ns_string();
    detail::register_ns_menu_item();
    detail::register_ns_menu();
    detail::register_ns_application();
  });
}

}  // namespace brelm::appkit
