/*
 * Gives the opener as a component with no hooks, and opens addresses through the main thread's
 * backend.
 */
#include "shell/components/opener.hpp"

#include <string>

#include "shell/core/core.hpp"

namespace brelm::shell {

Component opener_component() {
  return Component{.name = "opener",
                   .on_build = nullptr,
                   .on_window_created = nullptr,
                   .on_exit = nullptr,
                   .on_window_event = nullptr};
}

Result<void> opener_open_url(const App& app, std::string_view address) {
  // The address is copied into the callback, which runs on the main thread.
  return detail::ask_main<void>(app, [address = std::string(address)](Backend& backend) {
    return backend.open_with_default_handler(address);
  });
}

}  // namespace brelm::shell
