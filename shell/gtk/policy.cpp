/*
 * Decides which of a web view's navigations WebKit carries out, asking the program's hooks.
 * NavigationPolicy listens to the view's "decide-policy" and "create" signals. A navigation goes
 * ahead only if its address parses and on_navigation, when set, accepts it. New-window requests,
 * whether from a new-window decision or from window.open(), are only reported to on_new_window and
 * never produce a second view. Responses WebKit cannot display become downloads.
 */
#include "shell/gtk/policy.hpp"

#include <optional>
#include <utility>

namespace brelm::shell::gtk {

namespace {

// A null request URI is parsed as the empty string; an address that does not parse gives nothing,
// which callers treat as refusal or as nothing to report.
std::optional<url::Url> action_address(WebKitNavigationAction* action) {
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto parsed = url::Url::parse(address != nullptr ? address : "");
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

WebKitNavigationAction* navigation_action_of(WebKitPolicyDecision* decision) {
  return webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

}  // namespace

NavigationPolicy::NavigationPolicy(WebKitWebView* web_view, Hooks hooks)
    : hooks_(std::move(hooks)),
      decide_policy_(web_view, "decide-policy", G_CALLBACK(on_decide_policy), this),
      create_(web_view, "create", G_CALLBACK(on_create), this) {}

void NavigationPolicy::report_new_window(WebKitNavigationAction* action) const {
  if (!hooks_.on_new_window) return;
  // The program answers every new window with its own handling (opening it elsewhere or not at
  // all), so whatever the hook answers, no second web view is made here.
  if (auto address = action_address(action)) hooks_.on_new_window(*address);
}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView* /*web_view*/,
                                            WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer self) {
  const auto& policy = *static_cast<NavigationPolicy*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const auto address = action_address(navigation_action_of(decision));
      // With no on_navigation hook, every address that parses goes ahead. TRUE marks the decision
      // as handled here, while FALSE leaves it to WebKit's default handling.
      if (!address || (policy.hooks_.on_navigation && !policy.hooks_.on_navigation(*address))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      policy.report_new_window(navigation_action_of(decision));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // For example, a response whose MIME type WebKit cannot display is downloaded instead of
    // shown; supported types go to WebKit's default.
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
  }
  // Any other decision type is left to WebKit's default.
  return FALSE;
}

GtkWidget* NavigationPolicy::on_create(WebKitWebView* /*web_view*/, WebKitNavigationAction* action,
                                       gpointer self) {
  // window.open() asks for the new web view here without a new-window decision first.
  static_cast<NavigationPolicy*>(self)->report_new_window(action);
  // Null tells WebKit that no view was made, so the request ends here.
  return nullptr;
}

}  // namespace brelm::shell::gtk
