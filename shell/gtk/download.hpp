#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "base/url/url.hpp"
#include "shell/events.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

using DownloadHook = std::function<bool(DownloadEvent&)>;

// Follows one download: asks the hook whether it may go ahead and where to, then reports how it
// ended. A download the hook turned down is cancelled and reports nothing more.
class DownloadWatch {
 public:
  DownloadWatch(WebKitDownload* download, DownloadHook hook, std::function<void()> on_done);
  DownloadWatch(const DownloadWatch&) = delete;
  DownloadWatch& operator=(const DownloadWatch&) = delete;

 private:
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename,
                                        gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  GObjectPtr<WebKitDownload> download_;
  DownloadHook hook_;
  std::function<void()> on_done_;
  std::filesystem::path destination_;
  bool allowed_ = false;
  bool failed_ = false;
  SignalConnection decide_destination_;
  SignalConnection failed_signal_;
  SignalConnection finished_;
};

}  // namespace brelm::shell::gtk
