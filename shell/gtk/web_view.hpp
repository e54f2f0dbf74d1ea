/*
 * Declares WebView, which owns one WebKit view along with its bridge, navigation policy and signal
 * connections. Also declares app_page_address, which load uses to turn an AppPage start address
 * into a scheme address.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/backend.hpp"
#include "shell/gtk/bridge.hpp"
#include "shell/gtk/download.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/policy.hpp"
#include "shell/gtk/signal_connection.hpp"
#include "shell/gtk/window.hpp"

namespace brelm::shell::gtk {

// The address an AppPage start address loads: the page path under the shell's own scheme.
std::string app_page_address(const AppPage& page);

// A window's WebKit web view with the shell's page scripts, bridge and hooks.
class WebView {
 public:
  WebView(WebKitWebContext* context, const WindowSpec& spec, MainThread main_thread,
          Bridge::CallSink calls);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // get and widget return the same object, borrowed from view_ without adding a reference.
  WebKitWebView* get() const { return view_.get(); }
  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  const DownloadHook& download_hook() const { return on_download_; }
  // Empty until the first button press on the view; after that it holds the most recent press of
  // any button.
  const std::optional<ButtonPress>& last_button_press() const { return last_press_; }

  void load(const WindowUrl& start);
  void eval(const std::string& script);
  void navigate(const url::Url& address);
  void reload();
  void set_zoom(double factor);
  void print(GtkWindow* parent);
  Result<url::Url> current_url() const;

 private:
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer self);
  static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);

  // view_ must stay the first member, because every later member is built from it in the
  // constructor; reordering would hand them a null view.
  GObjectPtr<WebKitWebView> view_;
  std::function<void(const PageLoadEvent&)> on_page_load_;
  DownloadHook on_download_;
  std::optional<ButtonPress> last_press_;
  Bridge bridge_;
  NavigationPolicy policy_;
  SignalConnection load_changed_;
  SignalConnection button_press_;
};

}  // namespace brelm::shell::gtk
