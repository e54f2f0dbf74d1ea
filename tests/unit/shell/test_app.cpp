/*
 * Helpers that build an App on a headless backend in the shape the program uses. program_context
 * fills in the product config and a capability table from program_table, which grants each command
 * of granted_commands to window "main" for local pages, the production origin and the development
 * server on port 9000. build_app hands the backend to the builder and keeps a raw pointer for the
 * test to drive it. build_window then creates a window from a default configuration. A failed
 * build records a test failure and aborts the process.
 */
#include "tests/unit/shell/test_app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace brelm::shell::testing {

// On failure it records a test failure and returns about:blank, so the caller still gets a usable
// Url.
url::Url parse(std::string_view text) {
  auto address = url::Url::parse(text);
  if (!address) {
    ADD_FAILURE() << "cannot parse " << text;
    return *url::Url::parse("about:blank");
  }
  return *address;
}

const std::vector<std::string>& granted_commands() {
  // The order of this list is the order of the table's entries.
  static const std::vector<std::string> commands = {"install_update",
                                                    "open_url",
                                                    "plugin:window|internal_toggle_maximize",
                                                    "plugin:window|start_dragging",
                                                    "print_page",
                                                    "quit_app",
                                                    "set_badge",
                                                    "set_menu"};
  return commands;
}

CapabilityTable program_table() {
  const std::vector<std::string>& commands = granted_commands();
  const auto production =
      OriginPattern::parse(std::string("https://") + std::string(kProductionHost));
  const auto development =
      OriginPattern::parse(std::string("http://") + std::string(kDevelopmentHost) + ":9000");
  EXPECT_TRUE(production && development);
  CapabilityTable table;
  table.has_app_manifest = true;
  for (const std::string& command : commands) {
    std::vector<CommandGrant> grants;
    // Each command gets three grants, all limited to window "main".
    grants.push_back({.origin = LocalOrigin{}, .windows = {"main"}, .webviews = {}});
    grants.push_back({.origin = *production, .windows = {"main"}, .webviews = {}});
    grants.push_back({.origin = *development, .windows = {"main"}, .webviews = {}});
    table.allowed.emplace_back(command, std::move(grants));
  }
  return table;
}

Context program_context() {
  Context context;
  context.config.product_name = "Brelm";
  context.config.version = "0.3.0";
  context.config.identifier = "app.brelm.test";
  // The production start and the development address come from the header's constants.
  context.config.build.frontend_dist = parse(kProductionStart);
  context.config.build.dev_url =
      parse(std::string("http://") + std::string(kDevelopmentHost) + ":9000/");
  context.permissions.table = program_table();
  return context;
}

TestApp build_app(AppBuilder& builder, Context context, headless::HeadlessOptions options) {
  auto backend = std::make_unique<headless::HeadlessBackend>(std::move(options));
  // The pointer is taken before the backend is moved into the app, so it stays usable only while
  // the TestApp's app lives.
  headless::HeadlessBackend* raw = backend.get();
  auto app = builder.build(std::move(context), std::move(backend));
  if (!app) {
    ADD_FAILURE() << "build failed: " << app.error().message;
    // Tests cannot go on without an app, so the process stops after the failure is recorded.
    std::abort();
  }
  // The App is moved out of the build result.
  return TestApp{.app = *std::move(app), .backend = raw};
}

Window build_window(const App& app, std::string label) {
  WindowConfig config;
  config.label = std::move(label);
  auto builder = WindowBuilder::from_config(app, config);
  EXPECT_TRUE(builder);
  // The window config names no label here beyond the one it is given, "main" by default.
  auto window = builder->build();
  if (!window) {
    ADD_FAILURE() << "window build failed: " << window.error().message;
    std::abort();
  }
  return *window;
}

}  // namespace brelm::shell::testing
