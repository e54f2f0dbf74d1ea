#pragma once

#include <functional>
#include <memory>

#include "shell/app.hpp"
#include "src/config/app_config.hpp"

namespace brelm {

using BackendFactory =
    std::function<std::unique_ptr<shell::Backend>(const config::AppContext& context)>;

// The application builder with the program's components and callbacks, in registration order:
// the updater (only while updates are switched on), the opener, the window state; then the command
// dispatcher, the setup step and the window-event listener.
shell::AppBuilder make_app_builder();

// Builds the context, decides the update switch, builds the application on the backend and runs
// its event loop until the process ends.
[[noreturn]] void run(const BackendFactory& make_backend);

}  // namespace brelm
