// The updater's bounds on the network, against loopback servers that trickle, announce too much or
// redirect where they should not: each ends the exchange with its own text.

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "shell/components/updater/download.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

namespace {

using namespace std::chrono_literals;
using Response = ScriptedServer::Response;
using test_support::read_file;

// Reduces a check's result to one comparable string: the error message on failure, the offered
// version when an update is found, or "none" when the check succeeds with nothing to offer. A
// wrong kind of result then shows its own text in the failure output.
std::string outcome(const Result<std::optional<Update>>& checked) {
  if (!checked) return checked.error().message;
  return *checked ? (*checked)->version : "none";
}

// Serves every other `Result`, such as a download or an install. The exact non-template overload
// above still wins for a check's `Result<std::optional<Update>>`. Success gives "(done)", so a
// test can compare success and failure in one `EXPECT_EQ`.
template <class T>
std::string outcome(const Result<T>& done) {
  return done ? "(done)" : done.error().message;
}

}  // namespace

// Pins the shipped defaults: 1 MiB (1048576 bytes) for a manifest, 512 MiB (536870912 bytes) for a
// package, and four times that, 2 GiB, once unpacked. A request has no overall deadline of its
// own, but a whole check has one minute. Any change to a default must be made here too.
TEST(UpdaterDefaults, AreTheProgramsOwnBounds) {
  const UpdaterOptions options;
  EXPECT_EQ(options.max_manifest_bytes, 1024U * 1024);
  EXPECT_EQ(options.max_package_bytes, 512U * 1024 * 1024);
  EXPECT_EQ(options.max_unpacked_bytes, 4 * options.max_package_bytes);
  EXPECT_EQ(options.limits.connect_timeout, 10s);
  EXPECT_EQ(options.limits.stall_timeout, 30s);
  EXPECT_EQ(options.limits.deadline, std::nullopt);
  EXPECT_EQ(options.check_deadline, 1min);
  // The speed floor is 4096 bytes per second, and it is not judged until 30 seconds have passed.
  EXPECT_EQ(options.download_speed_floor.bytes_per_second, 4096U);
  EXPECT_EQ(options.download_speed_floor.judged_after, 30s);
}

class NetworkLimitsTest : public UpdaterTest {
 protected:
  // A body far longer than any limit below takes to end it: a byte every 10 ms never looks like a
  // stall.
  static Response trickle() { return Response::json(std::string(5000, ' ')).dripping(10ms); }

  // Removes any earlier package first, so `read_file` and `file_size` see only what this call
  // wrote. `std::filesystem::remove` returns false, rather than failing, when there is nothing to
  // remove.
  Result<DownloadedPackage> download(const HttpLimits& limits, std::uint64_t max_bytes) {
    std::filesystem::remove(package_);
    return download_package(HttpGet{.url = server_.url("/package.tar.gz"),
                                    .accept = "application/octet-stream",
                                    .user_agent = "test",
                                    .limits = limits},
                            package_, max_bytes);
  }

  // Loopback server whose routes are set per test; a later `route` for the same path gives the
  // next loop iteration its own response.
  ScriptedServer server_;
  const std::filesystem::path package_ = folder_ / "package.tar.gz";
};

// The manifest never completes, so only the 2 s check deadline can end the check, and its message
// names the URL and the time.
TEST_F(NetworkLimitsTest, ATricklingManifestIsEndedByTheCheckDeadline) {
  server_.route("/latest.json", trickle());
  auto options = test_options();
  options.check_deadline = 2s;
  EXPECT_EQ(outcome(make_updater(server_.url("/latest.json"), "k", options).check()),
            fmt::format("request or response body error for url ({}): no complete answer within 2 "
                        "seconds",
                        server_.url("/latest.json")));
}

// The download runs at about 100 bytes per second. Once 500 ms have passed, that average is judged
// against the 1000 bytes-per-second floor and the install fails.
TEST_F(NetworkLimitsTest, ATricklingPackageIsEndedByTheSpeedFloor) {
  const std::filesystem::path installed = folder_ / "prefix";
  write(installed / "bin" / "brelm", "0.3.0");
  server_.route("/package.tar.gz", trickle());
  auto options = test_options();
  options.download_speed_floor = {.bytes_per_second = 1000, .judged_after = 500ms};
  // The expected error comes from the download, so the content of `signature` does not decide this
  // outcome.
  const Update update{.version = "0.4.0",
                      .download_url = *url::Url::parse(server_.url("/package.tar.gz")),
                      .signature = "unused",
                      .notes = std::nullopt,
                      .pub_date = std::nullopt};
  EXPECT_EQ(outcome(make_updater(server_.url("/latest.json"), "k", options)
                        .install(update, Bundle{.folder = installed,
                                                .identifier = "app.brelm.test",
                                                .executable_name = "brelm"})),
            fmt::format("request or response body error for url ({}): slower than 1000 bytes per "
                        "second on average",
                        server_.url("/package.tar.gz")));
  // The failed download leaves the installed binary exactly as it was.
  EXPECT_EQ(read_file(installed / "bin" / "brelm"), "0.3.0");
}

// The server announces the length and then sends nothing: a refusal that waited for the body
// would end on the stall time instead.
TEST_F(NetworkLimitsTest, AnAnnouncedLengthAboveTheBoundIsRefusedBeforeTheBody) {
  // Two cases on either side of the bound. One byte over is refused from the announced length
  // alone. Exactly the bound passes that test, then waits for a body that never comes, and ends on
  // the 1 s stall. The short stall timeout keeps the second case fast.
  const UpdaterOptions defaults;
  HttpLimits limits;
  limits.stall_timeout = 1s;
  for (const auto& [announced, expected] :
       {std::pair{defaults.max_package_bytes + 1,
                  std::string("the update package is larger than 512 MiB")},
        std::pair{defaults.max_package_bytes,
                  fmt::format("request or response body error for url ({}): nothing arrived for 1 "
                              "second",
                              server_.url("/package.tar.gz"))}}) {
    // `stalling_after(0)` sends the headers with the announced length and no byte of the body.
    server_.route("/package.tar.gz", Response::json("{}").announcing(announced).stalling_after(0));
    EXPECT_EQ(outcome(download(limits, defaults.max_package_bytes)), expected) << announced;
    // `file_size` would throw if the file were missing. So in both cases the download created the
    // file and wrote nothing to it.
    EXPECT_EQ(std::filesystem::file_size(package_), 0U);
  }
}

// Exactly the bound is downloaded, one byte more is not, whether the server announces the length
// or only closes the connection after the body.
TEST_F(NetworkLimitsTest, ExactlyTheBoundIsDownloaded) {
  // Runs once with a declared Content-Length and once with a body ended only by closing the
  // connection. The bound must be kept the same way in both.
  const std::string body(1000, 'p');
  for (const bool announced : {true, false}) {
    server_.route("/package.tar.gz",
                  announced ? Response::json(body) : Response::json(body).unannounced());
    // With a bound of 1000 and a body of exactly 1000 bytes, the download succeeds and writes
    // every byte.
    const auto whole = download(HttpLimits{}, 1000);
    EXPECT_EQ(outcome(whole), "(done)") << announced;
    EXPECT_EQ(read_file(package_), body) << announced;
    // The same body under a 999-byte bound is refused. The message gives the bound in bytes here,
    // where the 512 MiB bound above is given in MiB.
    EXPECT_EQ(outcome(download(HttpLimits{}, 999)), "the update package is larger than 999 bytes")
        << announced;
  }
}

TEST_F(NetworkLimitsTest, ARedirectToAnotherSchemeIsNotFollowed) {
  // Neither ftp nor file is followed. The message names the redirect's target, not the URL that
  // was asked for.
  for (const std::string target : {"ftp://127.0.0.1/latest.json", "file:///etc/passwd"}) {
    server_.route("/moved", Response::redirect(target));
    EXPECT_EQ(outcome(make_updater(server_.url("/moved")).check()),
              fmt::format("error following redirect for url ({})", target))
        << target;
  }
}

}  // namespace brelm::shell::updater
