// The release check against loopback servers: the answers of the endpoint and every manifest case.

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/components/updater/updater.hpp"
#include "tests/support/scripted_server.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

namespace {

using Response = ScriptedServer::Response;

// A platform entry with an absolute https URL and a signature, which fmt::format splices into the
// `platforms` object of several manifests.
constexpr const char* kEntry =
    R"({"url":"https://downloads.example.com/brelm.tar.gz","signature":"c2ln"})";

struct ManifestCase {
  std::string name;
  std::string manifest;
  std::string outcome;  // the announced version, "none", or the error text
};

// Flattens a check into one string: the error message on failure, "none" when nothing newer is
// announced, or else the announced version. This lets every case compare a single string.
std::string describe(const Result<std::optional<Update>>& checked) {
  if (!checked) return checked.error().message;
  return *checked ? (*checked)->version : "none";
}

}  // namespace

class CheckTest : public UpdaterTest {
 protected:
  std::string check_with(const std::string& manifest) {
    // The route is set before the updater is made, and the updater is pointed at that same path.
    server_.route("/latest.json", Response::json(manifest));
    return describe(make_updater(server_.url("/latest.json")).check());
  }
  ScriptedServer server_;
};

class ManifestTest : public CheckTest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(ManifestTest, AnnouncesOrRefuses) {
  EXPECT_EQ(check_with(GetParam().manifest), GetParam().outcome);
}

// The outcomes fit a running version of 0.3.0: 0.3.0 and 0.2.9 give "none" and 0.3.0+2 is
// announced. Platform lookups use the darwin-x86_64 keys on any machine, as the OtherPlatformOnly
// text lists. A manifest carries url and signature either at its top level or under `platforms`.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestTest,
    ::testing::Values(
        ManifestCase{
            "Newer",
            fmt::format(R"({{"version":"0.4.0","platforms":{{"darwin-x86_64-app":{}}}}})", kEntry),
            "0.4.0"},
        ManifestCase{"LeadingVsDropped",
                     R"({"version":"vv0.4.0","url":"https://x.example/p","signature":"s"})",
                     "0.4.0"},
        ManifestCase{"Equal", R"({"version":"0.3.0","url":"https://x.example/p","signature":"s"})",
                     "none"},
        ManifestCase{"Older", R"({"version":"0.2.9","url":"https://x.example/p","signature":"s"})",
                     "none"},
        ManifestCase{"PreReleaseRanksBelowRelease",
                     R"({"version":"0.3.0-rc.1","url":"https://x.example/p","signature":"s"})",
                     "none"},
        ManifestCase{"BuildMetadataRanksAboveNone",
                     R"({"version":"0.3.0+2","url":"https://x.example/p","signature":"s"})",
                     "0.3.0+2"},
        ManifestCase{"NameForVersion",
                     R"({"name":"0.4.0","url":"https://x.example/p","signature":"s"})", "0.4.0"},
        ManifestCase{
            "SecondKey",
            fmt::format(R"({{"version":"0.4.0","platforms":{{"darwin-x86_64":{}}}}})", kEntry),
            "0.4.0"},
        ManifestCase{
            "OtherPlatformOnly",
            fmt::format(R"({{"version":"0.4.0","platforms":{{"darwin-aarch64":{}}}}})", kEntry),
            "None of the fallback platforms `[\"darwin-x86_64-app\", \"darwin-x86_64\"]` were "
            "found in the response `platforms` object"},
        ManifestCase{
            "OtherPlatformMalformed",
            fmt::format(
                R"({{"version":"0.4.0","platforms":{{"darwin-x86_64-app":{},"linux-x86_64":{{"url":"https://x.example/p"}}}}}})",
                kEntry),
            "missing field `signature`"},
        ManifestCase{"NoUrl", R"({"version":"0.4.0","signature":"s"})",
                     "the `url` field was not set on the updater response"},
        ManifestCase{"NoSignature", R"({"version":"0.4.0","url":"https://x.example/p"})",
                     "the `signature` field was not set on the updater response"},
        ManifestCase{"RelativeUrl", R"({"version":"0.4.0","url":"/p","signature":"s"})",
                     "relative URL without a base"},
        ManifestCase{
            "PubDate",
            R"({"version":"0.4.0","pub_date":"2024-02-29T23:59:60.5+01:00","url":"https://x.example/p","signature":"s"})",
            "0.4.0"},
        ManifestCase{
            "PubDateNoSuchDay",
            R"({"version":"0.4.0","pub_date":"2023-02-29T10:00:00Z","url":"https://x.example/p","signature":"s"})",
            "invalid value for `pub_date`: the day is out of range for the month"},
        ManifestCase{
            "PubDateWithoutOffset",
            R"({"version":"0.4.0","pub_date":"2024-05-01T10:00:00","url":"https://x.example/p","signature":"s"})",
            "invalid value for `pub_date`: premature end of input"},
        ManifestCase{"NoVersion", R"({"url":"https://x.example/p","signature":"s"})",
                     "missing field `version`"},
        ManifestCase{"VersionNotText",
                     R"({"version":4,"url":"https://x.example/p","signature":"s"})",
                     "invalid type: integer `4`, expected a string"},
        ManifestCase{"NotAnObject", "[]",
                     "invalid type: sequence, expected struct ReleaseManifest"}),
    [](const auto& test) { return test.param.name; });

// The expected text is taken from the version parser itself. After the leading v is dropped, "0.4"
// has no patch number and the parser's own error passes through.
TEST_F(CheckTest, AVersionThatDoesNotParseFailsWithTheParsersText) {
  EXPECT_EQ(check_with(R"({"version":"v0.4","url":"https://x.example/p","signature":"s"})"),
            semver::parse("0.4").error().message());
}

TEST_F(CheckTest, ABodyThatIsNotJsonFails) {
  // Only the prefix is compared, because the rest of the message comes from the JSON decoder.
  EXPECT_TRUE(check_with("<html>").starts_with(
      fmt::format("error decoding response body for url ({}): ", server_.url("/latest.json"))));
}

TEST_F(CheckTest, AsksForJsonAsTheUpdater) {
  check_with(R"({"version":"0.3.0","url":"https://x.example/p","signature":"s"})");
  const auto requests = server_.requests();
  // Exactly one request is expected, so the check neither retries nor makes a second fetch.
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_TRUE(requests[0].headers.at("user-agent").starts_with("brelm-updater/"));
}

// A 204 means no update, a 404 is an error, and a redirect is followed to the manifest. A redirect
// to itself is followed until the limit ends the check.
TEST_F(CheckTest, TheStatusDecides) {
  server_.route("/none", Response::with_status(204, "No Content"));
  server_.route("/gone", Response::with_status(404, "Not Found"));
  server_.route("/moved", Response::redirect("/latest.json"));
  server_.route(
      "/latest.json",
      Response::json(R"({"version":"0.4.0","url":"https://x.example/p","signature":"s"})"));
  server_.route("/loop", Response::redirect("/loop"));

  EXPECT_EQ(describe(make_updater(server_.url("/none")).check()), "none");
  EXPECT_EQ(describe(make_updater(server_.url("/gone")).check()),
            "Could not fetch a valid release JSON from the remote");
  EXPECT_EQ(describe(make_updater(server_.url("/moved")).check()), "0.4.0");
  EXPECT_EQ(describe(make_updater(server_.url("/loop")).check()),
            fmt::format("error following redirect for url ({})", server_.url("/loop")));
  EXPECT_EQ(server_.count("/loop"), 11U);  // the first request and ten redirects
}

TEST_F(CheckTest, AStalledServerEndsTheCheckAfterTheStallTime) {
  // "/silent" never answers, while "/halfway" stops partway through its body. The two produce
  // different messages, one for the request and one for the body, with the same stall time.
  server_.route("/silent", Response::silence());
  server_.route("/halfway", Response::json(R"({"version":"0.4.0"})").stalling_after(5));
  EXPECT_EQ(describe(make_updater(server_.url("/silent"), "k", stall_options()).check()),
            fmt::format("error sending request for url ({}): nothing arrived for 1 second",
                        server_.url("/silent")));
  EXPECT_EQ(describe(make_updater(server_.url("/halfway"), "k", stall_options()).check()),
            fmt::format("request or response body error for url ({}): nothing arrived for 1 second",
                        server_.url("/halfway")));
}

TEST_F(CheckTest, ALargeManifestIsRefusedWhileItArrives) {
  // 4096 spaces are not valid JSON, so getting the size message rather than a decode error shows
  // the 1024-byte limit is hit before the body is parsed.
  server_.route("/latest.json", Response::json(std::string(4096, ' ')));
  auto options = test_options();
  options.max_manifest_bytes = 1024;
  EXPECT_EQ(describe(make_updater(server_.url("/latest.json"), "k", options).check()),
            "the release manifest is larger than 1024 bytes");
}

TEST_F(CheckTest, NoServerAtTheAddressOrNoWebAddress) {
  // Port 1 on loopback has no server, and an ftp address is refused when the request is built,
  // each with its own message.
  EXPECT_EQ(describe(make_updater("http://127.0.0.1:1/latest.json").check()),
            "error sending request for url (http://127.0.0.1:1/latest.json)");
  EXPECT_EQ(describe(make_updater("ftp://127.0.0.1/latest.json").check()),
            "builder error for url (ftp://127.0.0.1/latest.json)");
}

TEST_F(CheckTest, WithoutEndpointsThereIsNoUpdater) {
  // Updater::create refuses an empty endpoint list, so no updater exists at all.
  auto updater = Updater::create({.endpoints = {}, .pubkey = "k"}, *semver::parse("0.3.0"));
  ASSERT_FALSE(updater);
  EXPECT_EQ(updater.error().message, "Updater does not have any endpoints set.");
}

TEST_F(CheckTest, GoesThroughTheProxyOfTheEnvironment) {
  // The route is keyed by the full URL because a request sent through an HTTP proxy carries the
  // absolute URL as its target.
  server_.route(
      "http://releases.example.test/latest.json",
      Response::json(R"({"version":"0.4.0","url":"https://x.example/p","signature":"s"})"));
  ::setenv("http_proxy", server_.url("").c_str(), 1);
  const auto checked = make_updater("http://releases.example.test/latest.json").check();
  ::unsetenv("http_proxy");
  EXPECT_EQ(describe(checked), "0.4.0");
}

TEST(Platforms, TheKeysComeFromTheBuildTarget) {
  // The key with the "-app" suffix comes first, then the bare target key, which is the order the
  // manifest cases rely on.
  EXPECT_EQ(fallback_platforms("darwin", "x86_64"),
            (std::vector<std::string>{"darwin-x86_64-app", "darwin-x86_64"}));
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(target_platforms(), (std::vector<std::string>{"linux-x86_64-app", "linux-x86_64"}));
#endif
}

// HTTPS with a certificate made for this test and trusted only through this process's
// environment, as OpenSSL reads the system's trust store.
class HttpsCheck : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    // server_ is an optional so it can be built here, after folder_ exists. The certificate is
    // written into folder_ as loopback.crt, which the next test reads.
    server_.emplace(testing::make_loopback_certificate(folder_));
    server_->route(
        "/latest.json",
        Response::json(R"({"version":"0.4.0","url":"https://x.example/p","signature":"s"})"));
  }
  std::optional<ScriptedServer> server_;
};

TEST_F(HttpsCheck, AnsweredByATrustedServer) {
  ::setenv("SSL_CERT_FILE", (folder_ / "loopback.crt").c_str(), 1);
  const auto checked = make_updater(server_->url("/latest.json")).check();
  ::unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(describe(checked), "0.4.0");
}

TEST_F(HttpsCheck, RefusedWhenTheCertificateIsNotTrusted) {
  // Without SSL_CERT_FILE the handshake fails, and the failure is reported as a send error for the
  // URL.
  EXPECT_EQ(describe(make_updater(server_->url("/latest.json")).check()),
            fmt::format("error sending request for url ({})", server_->url("/latest.json")));
}

}  // namespace brelm::shell::updater
