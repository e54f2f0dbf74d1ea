#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "base/url/url.hpp"
#include "shell/events.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// The web view's navigation decisions, handed to the program's hooks: a navigation the hook
// refuses does not happen, a new window is reported and never created, and a response the engine
// cannot show becomes a download.
class NavigationPolicy {
 public:
  struct Hooks {
    std::function<bool(const url::Url&)> on_navigation;
    std::function<NewWindowResponse(const url::Url&)> on_new_window;
  };

  NavigationPolicy(WebKitWebView* web_view, Hooks hooks);
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* web_view, WebKitNavigationAction* action,
                              gpointer self);
  void report_new_window(WebKitNavigationAction* action) const;

  Hooks hooks_;
  SignalConnection decide_policy_;
  SignalConnection create_;
};

}  // namespace brelm::shell::gtk
