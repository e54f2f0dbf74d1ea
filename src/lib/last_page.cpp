/*
 * Remembers the main window's page between runs. save_last_page turns the main webview's address
 * into a path and query when it lies on the home address's origin and is neither the root nor
 * excluded. It writes that text to LAST_PAGE_FILE in the app's data folder, or removes the file
 * when the address does not qualify. start_page reads the file back, checks its size, UTF-8, shape
 * and origin again, and falls back to the home address on any doubt. Save failures are only
 * printed on standard error; nothing is returned to the caller.
 */
#include "src/lib/last_page.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/text/utf8.hpp"
#include "base/text/white_space.hpp"
#include "src/config/app_config.hpp"
#include "src/lib/home.hpp"

namespace brelm {

namespace {

// A remembered page is a path and a query; anything much longer was not written by us.
constexpr std::size_t kMaxLastPageBytes = 64 * 1024;

// A prefix matches the whole path or a leading part that ends at a '/'. With a prefix of /login,
// both /login and /login/x are excluded, but /loginx is not.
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

// Must run right after the failing call, before anything else can change errno.
std::string errno_text() {
  return std::generic_category().message(errno);
}

void write_last_page(const std::filesystem::path& file, std::string_view page) {
  std::error_code error;
  // A bare file name has no parent folder to create; create_directories accepts folders that
  // already exist.
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return report_save_failure(error.message());
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return report_save_failure(errno_text());
  if (std::fwrite(page.data(), 1, page.size(), out) != page.size()) {
    // Taken before fclose, which can overwrite errno.
    const std::string reason = errno_text();
    std::fclose(out);
    return report_save_failure(reason);
  }
  // fclose flushes buffered bytes, so a write error can first show up here.
  if (std::fclose(out) != 0) report_save_failure(errno_text());
}

void forget_last_page(const std::filesystem::path& file) {
  std::error_code error;
  // A file that is already gone is not an error for remove, so nothing is printed then.
  std::filesystem::remove(file, error);
  if (error) report_save_failure(error.message());
}

// The whole file when it is small enough and valid UTF-8; none otherwise.
std::optional<std::string> read_last_page(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the limit is requested: a 65536-byte file reads whole and passes, while a
  // longer one reads 65537 bytes and is refused below.
  std::string content(kMaxLastPageBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A short read sets only eof and fail, which is the normal case here; only bad means the read
  // itself failed.
  if (in.bad()) return std::nullopt;
  content.resize(static_cast<std::size_t>(in.gcount()));
  if (content.size() > kMaxLastPageBytes || !text::is_valid_utf8(content)) return std::nullopt;
  return content;
}

}  // namespace

std::optional<std::filesystem::path> last_page_path(const shell::App& app) {
  auto folder = app.data_dir();
  // Without a data folder, nothing is saved and nothing is restored.
  if (!folder) return std::nullopt;
  return *folder / LAST_PAGE_FILE;
}

std::optional<std::string> restorable_page(const url::Url& address) {
  const url::Url* home_address = home();
  if (home_address == nullptr || address.origin() != home_address->origin()) return std::nullopt;
  const std::string_view path = address.path();
  // The root is the home page itself, so there is nothing to remember; save_last_page then removes
  // the file.
  if (path == "/" || is_excluded(path)) return std::nullopt;
  const auto query = address.query();
  // An empty query is dropped and the fragment is never kept: /a? gives /a, and /a?b=1#c gives
  // /a?b=1.
  if (query && !query->empty()) return fmt::format("{}?{}", path, *query);
  return std::string(path);
}

void save_last_page(const shell::App& app) {
  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  const auto file = last_page_path(app);
  // With no main window or no data folder, the file is left as it is.
  if (!window || !file) return;
  const auto address = window->webview().url();
  // A data: address keeps the earlier saved page instead of removing it.
  if (!address || address->scheme() == "data") return;
  if (const auto page = restorable_page(*address)) {
    write_last_page(*file, *page);
  } else {
    forget_last_page(*file);
  }
}

url::Url start_page(const shell::App& app, const url::Url& home_address) {
  const auto file = last_page_path(app);
  if (!file) return home_address;
  // A path with a NUL byte cannot name a file.
  if (file->native().find('\0') != std::string::npos) return home_address;
  const auto content = read_last_page(*file);
  if (!content) return home_address;
  // Trimming tolerates a trailing newline left by hand editing.
  const std::string_view page = text::trim_white_space(*content);
  // A text starting with // would resolve as a network path to another host, so only single-slash
  // paths are taken.
  if (page.empty() || !page.starts_with('/') || page.starts_with("//")) return home_address;
  auto resolved = url::Url::parse(page, &home_address);
  // The origin and exclusion checks are repeated, because the file may have been changed outside
  // the program.
  if (!resolved || !restorable_page(*resolved)) return home_address;
  return *std::move(resolved);
}

}  // namespace brelm
