#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/file/unique_fd.hpp"
#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

std::string content_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until `file` holds `content`, looking again whenever a file in its folder is written and
// closed or moved in; gives whether it did before the deadline.
bool wait_for_content(const std::filesystem::path& file, const std::string& content,
                      std::chrono::seconds deadline) {
  const file::UniqueFd watch(::inotify_init1(IN_CLOEXEC));
  if (!watch.valid()) return false;
  ::inotify_add_watch(watch.get(), file.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  bool arrived = content_of(file) == content;
  while (!arrived && std::chrono::steady_clock::now() < give_up_at) {
    pollfd readable{.fd = watch.get(), .events = POLLIN, .revents = 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up_at - std::chrono::steady_clock::now());
    if (::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0))) != 1) break;
    char events[4096];
    if (::read(watch.get(), events, sizeof events) <= 0) break;
    arrived = content_of(file) == content;
  }
  return arrived;
}

// The web view saves downloads in the user's download folder; a name that is taken there gets a
// number, and the file that had it stays as it was. A name the server suggests cannot lead out of
// the folder or hide the file.
TEST_F(ProgramEndToEnd, ADownloadNeverReplacesTheUsersFile) {
  const auto downloads = home_ / "Downloads";
  std::filesystem::create_directories(downloads);
  std::filesystem::create_directories(home_ / "config");
  std::ofstream(home_ / "config" / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
  std::ofstream(downloads / "report.bin") << "the user's own report";
  start_origin().route(
      "/report.bin", {.status = 200,
                      .content_type = "application/octet-stream",
                      .body = "downloaded report",
                      .headers = {{"Content-Disposition", "attachment; filename=\"report.bin\""}}});
  start_origin().route(
      "/profile", {.status = 200,
                   .content_type = "application/octet-stream",
                   .body = "from the server",
                   .headers = {{"Content-Disposition", "attachment; filename=\"../.profile\""}}});
  start_origin().route("/", "text/html", page_with(R"(
  for (const path of ['/report.bin', '/profile']) {
    document.body.insertAdjacentHTML('beforeend', `<iframe src="${path}"></iframe>`);
  }
)"));

  const auto program = start_program();
  EXPECT_TRUE(wait_for_content(downloads / "report (1).bin", "downloaded report", kReportDeadline));
  EXPECT_TRUE(wait_for_content(downloads / "profile", "from the server", kReportDeadline));
  EXPECT_EQ(content_of(downloads / "report.bin"), "the user's own report");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads), {}), 3)
      << "nothing but the three files";
}

}  // namespace
}  // namespace brelm
