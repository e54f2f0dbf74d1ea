#include "shell/gtk/download.hpp"

#include <fcntl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/file/unique_fd.hpp"
#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

namespace {

// Enough for every name a browser user keeps in one folder; past it the download gives up.
constexpr int kMaxNumberedNames = 10000;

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

// The server's suggestion as a plain name in the download folder: no folder parts that could lead
// out of it, and no leading dot that would hide the file (or make it "." or "..").
std::filesystem::path safe_file_name(std::string_view suggested) {
  std::string name;
  std::ranges::copy_if(suggested, std::back_inserter(name),
                       [](char byte) { return byte != '/' && byte != '\\'; });
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty()) return "download";
  return name;
}

// "report.bin", then "report (1).bin", "report (2).bin", … as browsers number them.
std::filesystem::path numbered(const std::filesystem::path& name, int number) {
  if (number == 0) return name;
  std::filesystem::path numbered_name = name.stem();
  numbered_name += fmt::format(" ({})", number);
  numbered_name += name.extension();
  return numbered_name;
}

// Claims the first of the numbered names that is free by creating it, empty and exclusively: a file
// that is there already is never opened, and no other download can take the name meanwhile.
std::optional<std::filesystem::path> claim_free_name(const std::filesystem::path& wanted) {
  for (int number = 0; number < kMaxNumberedNames; ++number) {
    std::filesystem::path candidate = wanted.parent_path() / numbered(wanted.filename(), number);
    const file::UniqueFd claimed(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (claimed.valid()) return candidate;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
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
  watch.destination_ =
      downloads_folder() / safe_file_name(suggested_filename != nullptr ? suggested_filename : "");

  auto address = download_address(download);
  if (address) {
    DownloadEvent event = DownloadRequested{.url = *address, .destination = &watch.destination_};
    watch.allowed_ = !watch.hook_ || watch.hook_(event);
  }
  // WebKit, told to write where a file exists, fails and then deletes that file: the user's. So the
  // download goes to a free name that is claimed first, and WebKit may overwrite only that claim.
  auto claimed = watch.allowed_ ? claim_free_name(watch.destination_) : std::nullopt;
  if (!claimed) {
    watch.allowed_ = false;
    webkit_download_cancel(download);
    return TRUE;
  }
  watch.destination_ = *std::move(claimed);
  webkit_download_set_allow_overwrite(download, TRUE);
  // This version of the API takes the destination as a file URI.
  GCharPtr destination(g_filename_to_uri(watch.destination_.c_str(), nullptr, nullptr));
  if (!destination) {
    watch.allowed_ = false;
    std::error_code ignored;
    std::filesystem::remove(watch.destination_, ignored);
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
