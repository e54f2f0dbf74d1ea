#include "shell/gtk/download.hpp"

#include <optional>
#include <utility>

#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

namespace {

std::filesystem::path downloads_folder() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  return g_get_home_dir();
}

std::optional<url::Url> download_address(WebKitDownload* download) {
  const char* address = webkit_uri_request_get_uri(webkit_download_get_request(download));
  auto parsed = url::Url::parse(address != nullptr ? address : "");
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

DownloadWatch::DownloadWatch(WebKitDownload* download, DownloadHook hook,
                             std::function<void()> on_done)
    : download_(GObjectPtr<WebKitDownload>::retain(download)),
      hook_(std::move(hook)),
      on_done_(std::move(on_done)),
      decide_destination_(download, "decide-destination", G_CALLBACK(on_decide_destination), this),
      failed_signal_(download, "failed", G_CALLBACK(on_failed), this),
      finished_(download, "finished", G_CALLBACK(on_finished), this) {}

gboolean DownloadWatch::on_decide_destination(WebKitDownload* download, gchar* suggested_filename,
                                              gpointer self) {
  auto& watch = *static_cast<DownloadWatch*>(self);
  // Only the last part of the server's suggestion counts, so it cannot name another folder.
  std::filesystem::path name =
      std::filesystem::path(suggested_filename != nullptr ? suggested_filename : "").filename();
  if (name.empty()) name = "download";
  watch.destination_ = downloads_folder() / name;

  auto address = download_address(download);
  if (address) {
    DownloadEvent event = DownloadRequested{.url = *address, .destination = &watch.destination_};
    watch.allowed_ = !watch.hook_ || watch.hook_(event);
  }
  if (!watch.allowed_) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // This version of the API takes the destination as a file URI.
  GCharPtr destination(g_filename_to_uri(watch.destination_.c_str(), nullptr, nullptr));
  if (!destination) {
    watch.allowed_ = false;
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_destination(download, destination.get());
  return TRUE;
}

void DownloadWatch::on_failed(WebKitDownload* /*download*/, GError* /*error*/, gpointer self) {
  static_cast<DownloadWatch*>(self)->failed_ = true;
}

void DownloadWatch::on_finished(WebKitDownload* download, gpointer self) {
  auto& watch = *static_cast<DownloadWatch*>(self);
  if (watch.allowed_ && watch.hook_) {
    if (auto address = download_address(download)) {
      const bool success = !watch.failed_;
      DownloadEvent event = DownloadFinished{
          .url = std::move(*address),
          .path = success ? std::optional(watch.destination_) : std::nullopt,
          .success = success,
      };
      watch.hook_(event);
    }
  }
  // Last, and from a local copy: this ends the watch.
  const auto done = std::move(watch.on_done_);
  if (done) done();
}

}  // namespace brelm::shell::gtk
