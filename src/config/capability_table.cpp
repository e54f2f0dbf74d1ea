/*
 * Builds the access-control data that the shell checks page calls against. The manifest holds an
 * allow and a deny permission for each page command. The table grants each page command and the
 * two window commands to `main` from three origins, which are derived from the start addresses. A
 * pattern that fails to parse stops the program. Commands and permissions are sorted, so the
 * result does not depend on the order of COMMAND_NAMES.
 */
#include "src/config/capability_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/config/app_config.hpp"
#include "src/process/fatal.hpp"

namespace brelm::config {

namespace {

std::string permission_suffix(std::string_view command) {
  std::string suffix(command);
  // For example, "open_url" becomes "open-url" and "install_update" becomes "install-update".
  std::ranges::replace(suffix, '_', '-');
  return suffix;
}

// Two permissions per page command: "allow-<command>" and "deny-<command>", "_" written as "-".
shell::PermissionManifest app_manifest() {
  std::vector<std::string_view> commands(COMMAND_NAMES.begin(), COMMAND_NAMES.end());
  std::ranges::sort(commands);
  shell::PermissionManifest manifest;
  for (const std::string_view verb : {"allow", "deny"}) {
    for (const std::string_view command : commands) {
      shell::Permission permission{
          .identifier = fmt::format("{}-{}", verb, permission_suffix(command)),
          .description = {},
          .allowed_commands = {},
          .denied_commands = {},
          .allowed_scope = {},
          .denied_scope = {}};
      (verb == "allow" ? permission.allowed_commands : permission.denied_commands)
          .emplace_back(command);
      manifest.permissions.push_back(std::move(permission));
    }
  }
  // Sorting by identifier places every "allow-" entry before every "deny-" entry.
  std::ranges::sort(manifest.permissions, {}, &shell::Permission::identifier);
  return manifest;
}

shell::OriginPattern parse_origin_pattern(const std::string& pattern) {
  auto parsed = shell::OriginPattern::parse(pattern);
  if (!parsed)
    stop_at_once(fmt::format("invalid origin pattern `{}`", pattern), parsed.error().message);
  return *std::move(parsed);
}

}  // namespace

shell::Permissions app_permissions(const shell::BuildConfig& build) {
  if (!build.frontend_dist || !build.dev_url) {
    stop_at_once("the capability table needs both start addresses");
  }
  // The production origin as the start address gives it: a port written there is part of it.
  std::string production = fmt::format("https://{}", build.frontend_dist->host_text());
  if (const auto port = build.frontend_dist->port()) production += fmt::format(":{}", *port);
  // Always uses the fixed port, matching the port that build_context puts into the development
  // address.
  const std::string development =
      fmt::format("http://{}:{}", build.dev_url->host_text(), DEV_SERVER_PORT);

  std::vector<std::string_view> commands(COMMAND_NAMES.begin(), COMMAND_NAMES.end());
  // The table covers eight commands: the six page commands and these two window commands.
  commands.push_back(TOGGLE_MAXIMIZE_COMMAND);
  commands.push_back(START_DRAGGING_COMMAND);
  std::ranges::sort(commands);

  shell::Permissions permissions;
  permissions.manifests.emplace(APP_MANIFEST_KEY, app_manifest());
  permissions.table.has_app_manifest = true;
  for (const std::string_view command : commands) {
    // Each grant parses its patterns on its own, as the table is resolved grant by grant.
    const std::vector<std::string> main_only{std::string(MAIN_WINDOW_LABEL)};
    std::vector<shell::CommandGrant> grants;
    grants.push_back({.origin = shell::LocalOrigin{}, .windows = main_only, .webviews = {}});
    grants.push_back(
        {.origin = parse_origin_pattern(production), .windows = main_only, .webviews = {}});
    grants.push_back(
        {.origin = parse_origin_pattern(development), .windows = main_only, .webviews = {}});
    // Each command receives three grants, all restricted to the `main` window.
    permissions.table.allowed.emplace_back(std::string(command), std::move(grants));
  }
  return permissions;
}

}  // namespace brelm::config
