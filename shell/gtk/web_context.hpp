#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/gtk/download.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// The web engine's context shared by every web view of the program: its persistent website data
// (cookies, storage, cache) under the user's data and cache homes joined with the application id,
// the shell's page scheme, and the downloads.
class WebContext {
 public:
  // Finds the download hook of the web view a download started from.
  using DownloadHookFinder = std::function<DownloadHook(WebKitWebView* web_view)>;

  WebContext(const std::string& application_id, DownloadHookFinder find_hook);
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_.get(); }

 private:
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download,
                                  gpointer self);

  GObjectPtr<WebKitWebContext> context_;
  DownloadHookFinder find_hook_;
  std::map<WebKitDownload*, std::unique_ptr<DownloadWatch>> downloads_;
  SignalConnection download_started_;
};

}  // namespace brelm::shell::gtk
