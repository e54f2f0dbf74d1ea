#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/url/url.hpp"
#include "shell/app.hpp"
#include "shell/context.hpp"
#include "shell/headless/headless_backend.hpp"

namespace brelm::shell::testing {

inline constexpr std::string_view kProductionHost = "app.brelm.test";
inline constexpr std::string_view kDevelopmentHost = "dev.brelm.test";
inline constexpr std::string_view kProductionStart = "https://app.brelm.test/";

url::Url parse(std::string_view text);

// The table the program builds: eight commands, each granted to window "main" for local pages, the
// production origin and the development server on port 9000.
// The eight commands the program's table grants, in the table's order.
const std::vector<std::string>& granted_commands();

CapabilityTable program_table();

// A context shaped like the program's: production and development start addresses, the table above,
// a bundle identifier, and no window that the shell creates by itself.
Context program_context();

// An application on a headless backend; the test keeps a pointer to the backend to drive it.
struct TestApp {
  App app;
  headless::HeadlessBackend* backend;
};

TestApp build_app(AppBuilder& builder, Context context = program_context(),
                  headless::HeadlessOptions options = {});

// Builds window "main" (or another label) from a default configuration.
Window build_window(const App& app, std::string label = "main");

}  // namespace brelm::shell::testing
