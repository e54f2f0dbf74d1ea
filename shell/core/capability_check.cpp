/*
 * Decides whether a page call may run a command. The page is first classed as local or remote.
 * Then the denied map is checked, and any match there refuses the call. Otherwise the allowed map
 * must hold a matching grant. In each map the command's entry is looked up, and one of its grants
 * must fit both the page's locality and the window or web-view label.
 */
#include "shell/core/capability_check.hpp"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "shell/backend.hpp"
#include "shell/core/glob.hpp"

namespace brelm::shell::detail {

namespace {

bool same_origin_as(const url::Url& page, const url::Url& start) {
  // An empty start host never matches, so a start address without a host makes no page local
  // through this path.
  return !start.host_text().empty() && page.scheme() == start.scheme() &&
         page.host_text() == start.host_text() && page.port_or_default() == start.port_or_default();
}

bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::ranges::any_of(
      patterns, [label](const std::string& pattern) { return glob_matches(pattern, label); });
}

bool grant_matches(const CommandGrant& grant, bool local, const CallSite& call) {
  const bool origin_matches = std::visit(
      [&](const auto& rule) {
        using Rule = std::decay_t<decltype(rule)>;
        // A LocalOrigin rule matches only local pages. Every other rule matches only remote pages
        // whose origin it names, so a remote rule never admits a local page.
        if constexpr (std::is_same_v<Rule, LocalOrigin>) {
          return local;
        } else {
          return !local && rule.matches(call.page);
        }
      },
      grant.origin);
  // The window and web-view lists are alternatives: one matching label is enough. A grant with
  // both lists empty matches nothing.
  return origin_matches && (any_glob_matches(grant.windows, call.window_label) ||
                            any_glob_matches(grant.webviews, call.webview_label));
}

bool granted(const CommandGrants& grants, bool local, const CallSite& call) {
  const auto entry = std::ranges::find_if(
      grants, [&](const auto& command_grants) { return command_grants.first == call.command; });
  // Only the first entry for the command is consulted. A command absent from the map has no grant.
  if (entry == grants.end()) return false;
  return std::ranges::any_of(
      entry->second, [&](const CommandGrant& grant) { return grant_matches(grant, local, call); });
}

}  // namespace

bool is_local_page(const url::Url& page, const Config& config) {
  if (page.scheme() == kAppScheme && page.host_text() == kAppHost) return true;
  return config.build.frontend_dist && same_origin_as(page, *config.build.frontend_dist);
}

bool command_allowed(const CapabilityTable& table, const Config& config, const CallSite& call) {
  const bool local = is_local_page(call.page, config);
  // Denial wins: a call matched by both maps is refused.
  if (granted(table.denied, local, call)) return false;
  return granted(table.allowed, local, call);
}

}  // namespace brelm::shell::detail
