/*
 * Remembers the `main` window's page as path-and-query text in a file in the data folder, and
 * reads it back at start-up. restorable_page is the one test used both ways. save_last_page writes
 * its text or removes the file, and remembered_page resolves the stored text against the home
 * address and puts it through restorable_page again. Every read failure falls back to the home
 * address; write failures are only reported.
 */
#include "src/navigation/last_page.hpp"

#include <fmt/format.h>

#include <system_error>

#include "base/file/read_file.hpp"
#include "base/file/replace_file.hpp"
#include "base/text/utf8.hpp"
#include "base/text/white_space.hpp"
#include "src/config/app_config.hpp"
#include "src/process/home.hpp"

namespace brelm {

namespace {

// A remembered page is a path and a query; anything much longer was not written by us.
constexpr std::size_t kMaxLastPageBytes = 64 * 1024;

// A prefix matches the whole path or its leading segments only: "/pay" excludes "/pay" and
// "/pay/card" but not "/payments".
bool is_excluded(std::string_view path) {
  for (const std::string_view prefix : EXCLUDED_PAGE_PREFIXES) {
    if (path == prefix) return true;
    if (path.size() > prefix.size() && path.starts_with(prefix) && path[prefix.size()] == '/') {
      return true;
    }
  }
  return false;
}

void report_save_failure(std::string_view reason) {
  fmt::print(stderr, "could not save the last page: {}\n", reason);
}

void write_last_page(const std::filesystem::path& file, std::string_view page) {
  if (auto written = file::replace_file(file, page); !written) report_save_failure(written.error());
}

void forget_last_page(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error) report_save_failure(error.message());
}

}  // namespace

std::optional<std::filesystem::path> last_page_path(const shell::App& app) {
  auto folder = app.data_dir();
  if (!folder) return std::nullopt;
  return *folder / LAST_PAGE_FILE;
}

std::optional<std::string> restorable_page(const url::Url& address) {
  const url::Url* home_address = home();
  // Gives none until set_home has run, so nothing is remembered or restored before then.
  if (home_address == nullptr || address.origin() != home_address->origin()) return std::nullopt;
  const std::string_view path = address.path();
  // The bare root is never remembered, so on the home page save_last_page removes the file
  // instead.
  if (path == "/" || is_excluded(path)) return std::nullopt;
  const auto query = address.query();
  // An empty query is dropped: "/a?" is stored as "/a".
  if (query && !query->empty()) return fmt::format("{}?{}", path, *query);
  return std::string(path);
}

void save_last_page(const shell::App& app) {
  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  const auto file = last_page_path(app);
  if (!window || !file) return;
  const auto address = window->webview().url();
  // A `data:` address is the offline screen, so the file keeps whatever it held before. An address
  // the web view cannot give also leaves the file alone.
  if (!address || address->scheme() == "data") return;
  if (const auto page = restorable_page(*address)) {
    write_last_page(*file, *page);
  } else {
    forget_last_page(*file);
  }
}

std::optional<url::Url> remembered_page(std::string_view stored, const url::Url& home_address) {
  if (!text::is_valid_utf8(stored)) return std::nullopt;
  const std::string_view page = text::trim_white_space(stored);
  // Rejecting a leading "//" keeps a text such as "//other.host/x" from resolving to another host.
  if (page.empty() || !page.starts_with('/') || page.starts_with("//")) return std::nullopt;
  auto resolved = url::Url::parse(page, &home_address);
  // restorable_page checks the origin and the excluded prefixes again on the resolved address.
  if (!resolved || !restorable_page(*resolved)) return std::nullopt;
  return *std::move(resolved);
}

url::Url start_page(const shell::App& app, const url::Url& home_address) {
  const auto file = last_page_path(app);
  if (!file) return home_address;
  // A path with a NUL byte cannot name a file.
  if (file->native().find('\0') != std::string::npos) return home_address;
  // Reads at most kMaxLastPageBytes; any failure to read gives the home address.
  const auto content = file::read_regular_file(*file, kMaxLastPageBytes);
  if (!content) return home_address;
  return remembered_page(*content, home_address).value_or(home_address);
}

}  // namespace brelm
