/*
 * Checks the settings compiled into the program: the context from build_context, the command
 * permissions derived from the build addresses, the updater switch, and the script that exposes
 * the shell object to pages. The expected values are the ones compiled into this build. Several
 * tests share one context, built on first use and read by every later test.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/config/app_config.hpp"
#include "src/config/capability_table.hpp"
#include "src/page/page_scripts.hpp"
#include "src/process/updater_switch.hpp"

namespace brelm {
namespace {

const config::AppContext& context() {
  // A function-local static is built once on first call. Every test then reads the same object, so
  // none may change it.
  static const config::AppContext built = config::build_context({});
  return built;
}

TEST(BuildContext, HoldsTheCompiledInRecord) {
  const config::AppConfig& config = context().config;
  EXPECT_EQ(config.product_name, "Brelm");
  EXPECT_EQ(config.version, "0.3.0");
  EXPECT_EQ(semver::to_string(context().package_info.version), "0.3.0");
  EXPECT_EQ(context().package_info.description, "Brelm for Mac and Windows");
  EXPECT_EQ(config.build.frontend_dist->href(), "https://app.example.com/");
  EXPECT_EQ(config.build.dev_url->href(), "http://dev.example.com:9000/");
  ASSERT_EQ(config.windows.size(), 1U);
  const shell::WindowConfig& main = config.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_FALSE(main.create);
  EXPECT_EQ(main.width, 1440);
  EXPECT_EQ(main.height, 900);
  EXPECT_EQ(main.min_width, 1024);
  EXPECT_EQ(main.min_height, 680);
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.drag_drop_enabled);
  ASSERT_EQ(config.plugins.size(), 1U);
  EXPECT_TRUE(config.plugins.contains("updater"));
  EXPECT_TRUE(context().assets.files.empty());
  const shell::Image& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32U);
  EXPECT_EQ(icon.rgba.size(), 32U * 32U * 4U);
  bool transparent = false;
  bool opaque = false;
  // Alpha is the fourth byte of each RGBA pixel, so the scan starts at index 3 and steps by 4. The
  // icon must contain both fully transparent and fully opaque pixels.
  for (std::size_t alpha = 3; alpha < icon.rgba.size(); alpha += 4) {
    transparent |= icon.rgba[alpha] == 0;
    opaque |= icon.rgba[alpha] == 255;
  }
  EXPECT_TRUE(transparent && opaque);
}

TEST(CapabilityTable, GrantsEightCommandsToMainForThreeOrigins) {
  const shell::Permissions& permissions = context().permissions;
  EXPECT_TRUE(permissions.table.has_app_manifest);
  EXPECT_TRUE(permissions.table.denied.empty());
  std::vector<std::string> names;
  // Commands come out in name order. Each command has three grants in a fixed order: local
  // content, the production origin, then the development origin.
  for (const auto& [command, grants] : permissions.table.allowed) {
    names.push_back(command);
    ASSERT_EQ(grants.size(), 3U) << command;
    EXPECT_TRUE(std::holds_alternative<shell::LocalOrigin>(grants[0].origin));
    EXPECT_EQ(std::get<shell::OriginPattern>(grants[1].origin).text(), "https://app.example.com");
    EXPECT_EQ(std::get<shell::OriginPattern>(grants[2].origin).text(),
              "http://dev.example.com:9000");
    for (const auto& grant : grants) EXPECT_EQ(grant.windows, std::vector<std::string>{"main"});
  }
  EXPECT_EQ(names, (std::vector<std::string>{"install_update", "open_url",
                                             "plugin:window|internal_toggle_maximize",
                                             "plugin:window|start_dragging", "print_page",
                                             "quit_app", "set_badge", "set_menu"}));
  // Only the count and the two ends of the manifest list are checked: the first entry allows
  // install_update and the last denies set_menu.
  const shell::PermissionManifest& manifest = permissions.manifests.at("__app-acl__");
  ASSERT_EQ(manifest.permissions.size(), 12U);
  EXPECT_EQ(manifest.permissions.front().identifier, "allow-install-update");
  EXPECT_EQ(manifest.permissions.front().allowed_commands,
            std::vector<std::string>{"install_update"});
  EXPECT_EQ(manifest.permissions.back().identifier, "deny-set-menu");
  EXPECT_EQ(manifest.permissions.back().denied_commands, std::vector<std::string>{"set_menu"});
}

// A production address with a port of its own: the remote grant must admit that port, not 443.
TEST(CapabilityTable, TheProductionPatternKeepsTheStartAddresssPort) {
  // Only the two addresses are set. app_permissions builds the grants from this BuildConfig alone.
  shell::BuildConfig build;
  build.frontend_dist = *url::Url::parse("https://app.example.com:8443/");
  build.dev_url = *url::Url::parse("http://dev.example.com:9000/");
  const shell::Permissions permissions = config::app_permissions(build);
  ASSERT_FALSE(permissions.table.allowed.empty());
  for (const auto& [command, grants] : permissions.table.allowed) {
    const auto& production = std::get<shell::OriginPattern>(grants.at(1).origin);
    EXPECT_EQ(production.text(), "https://app.example.com:8443") << command;
    // Path, query and fragment do not affect the match. The same host without the port, which
    // means the default port, must not match.
    EXPECT_TRUE(production.matches(*url::Url::parse("https://app.example.com:8443/inbox?x#y")));
    EXPECT_FALSE(production.matches(*url::Url::parse("https://app.example.com/inbox")));
  }
}

TEST(UpdaterSwitch, NeedsAnUpdaterObjectWithANonBlankKey) {
  struct Case {
    const char* plugins;  // the plugins map as JSON
    bool enabled;
  };
  // Only the lowercase "updater" key counts, and its value must be an object. pubkey must be a
  // string with something besides white space. Unicode spaces such as U+00A0 and U+3000 count as
  // blank, while spaces around a real key are accepted.
  const Case cases[] = {
      {R"({})", false},
      {R"({"Updater": {"pubkey": "key"}})", false},
      {R"({"updater": "key"})", false},
      {R"({"updater": ["key"]})", false},
      {R"({"updater": null})", false},
      {R"({"updater": {}})", false},
      {R"({"updater": {"pubkey": null}})", false},
      {R"({"updater": {"pubkey": 5}})", false},
      {R"({"updater": {"pubkey": {}}})", false},
      {R"({"updater": {"pubkey": ""}})", false},
      {R"({"updater": {"pubkey": " \t\r\n\u00a0\u3000"}})", false},
      {R"({"updater": {"pubkey": "  key  "}})", true},
  };
  for (const Case& c : cases) {
    shell::Config config;
    const nlohmann::json plugins = nlohmann::json::parse(c.plugins);
    for (const auto& [name, value] : plugins.items()) {
      config.plugins.emplace(name, value);
    }
    EXPECT_EQ(updater_configured(config), c.enabled) << c.plugins;
  }
  // The compiled-in record passes, matching its single updater plugin checked above.
  EXPECT_TRUE(updater_configured(context().config));
}

TEST(PageScripts, ShellObjectIsOneFrozenReadOnlyDefinition) {
  // The script defines a property holding a frozen object whose commands array is frozen as well.
  // Its version string comes from the package version.
  EXPECT_EQ(
      shell_object_script(context().package_info.version),
      R"(Object.defineProperty(window,"__BRELM_SHELL__",{value:Object.freeze({version:"0.3.0",)"
      R"(commands:Object.freeze(["print_page","open_url","set_badge","quit_app","set_menu",)"
      R"("install_update"])})});)");
}

}  // namespace
}  // namespace brelm
