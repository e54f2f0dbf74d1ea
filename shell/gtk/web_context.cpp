/*
 * Builds one WebKit context whose website data manager keeps data and cache in directories named
 * after the application id, and answers the shell's page scheme with not-found errors. It also
 * keeps a watch for each download. When a download starts, its hook is looked up through the
 * download's web view. The watch is stored in a map keyed by the download until the watch's
 * callback erases it.
 */
#include "shell/gtk/web_context.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include "shell/backend.hpp"

namespace brelm::shell::gtk {

namespace {

// The program embeds no page files, so every address under the shell's scheme is not found.
void answer_app_page(WebKitURISchemeRequest* request, gpointer /*unused*/) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s",
                              webkit_uri_scheme_request_get_uri(request));
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

GObjectPtr<WebKitWebContext> persistent_context(const std::string& application_id) {
  const auto data = std::filesystem::path(g_get_user_data_dir()) / application_id;
  const auto cache = std::filesystem::path(g_get_user_cache_dir()) / application_id;
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  return GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
}

}  // namespace

WebContext::WebContext(const std::string& application_id, DownloadHookFinder find_hook)
    : context_(persistent_context(application_id)), find_hook_(std::move(find_hook)) {
  webkit_web_context_register_uri_scheme(context_.get(), std::string(kAppScheme).c_str(),
                                         answer_app_page, nullptr, nullptr);
  download_started_ =
      SignalConnection(context_.get(), "download-started", G_CALLBACK(on_download_started), this);
}

void WebContext::on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download,
                                     gpointer self) {
  auto& web_context = *static_cast<WebContext*>(self);
  WebKitWebView* web_view = webkit_download_get_web_view(download);
  // A download not tied to any web view gets an empty, default-built hook.
  DownloadHook hook = web_view != nullptr ? web_context.find_hook_(web_view) : DownloadHook();
  // The erase callback captures this WebContext by reference, so a watch must not call it after
  // the context is gone. Destroying the context destroys the map, and with it any watches still
  // held.
  web_context.downloads_[download] = std::make_unique<DownloadWatch>(
      download, std::move(hook),
      [&web_context, download] { web_context.downloads_.erase(download); });
}

}  // namespace brelm::shell::gtk
