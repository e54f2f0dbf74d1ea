// Runs the web-platform-tests URL data (urltestdata.json, toascii.json) against the parser.
// The data is read in place from BRELM_TESTDATA_DIR and never copied into the repository.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/url/url.hpp"

namespace brelm::url {
namespace {

const std::filesystem::path kDataDir = std::filesystem::path(BRELM_TESTDATA_DIR) / "wpt";

// Inputs where libidn2 2.3.3 decides differently from UTS #46 as the data has it. The \u
// escapes keep this source ASCII; the compiler stores them as UTF-8.
constexpr char kIdna2008Symbol[] =
    "libidn2 applies IDNA2008, which disallows symbols that UTS #46 keeps valid";
constexpr char kUnicode151Tables[] =
    "libidn2's mapping tables predate the Unicode 15.1 changes to UTS #46";
const std::map<std::string, std::string_view> kIdnaKnownDifferences = {
    {"ftp://%e2%98%83", kIdna2008Symbol},  // U+2603 SNOWMAN
    {"https://%e2%98%83", kIdna2008Symbol},
    // U+2020 DAGGER; these two also break libidn2's hyphen rules, which URLs turn off.
    {"a\u2020--", kIdna2008Symbol},
    {"-\u2020", kIdna2008Symbol},
    {"x01234567890123456789012345678901234567890123456789012345678901\u2020", kIdna2008Symbol},
    {"www.lookout\u2027net", kIdna2008Symbol},  // U+2027 HYPHENATION POINT
    {"\u2665.net", kIdna2008Symbol},            // U+2665 BLACK HEART SUIT
    {"look\u180eout.net", kUnicode151Tables},   // now ignored
    {"look\u206bout.net", kUnicode151Tables},   // now ignored
    {"\u04c0.com", kUnicode151Tables},          // now mapped to U+04CF
    {"\U0002f868.com", kUnicode151Tables},      // now mapped to U+36FC
    {"\u2183.com", kUnicode151Tables},          // now mapped to U+2184
    {"\u1e9e.com", kUnicode151Tables},          // now mapped to U+00DF, not "ss"
    {"\u1e9e.foo.com", kUnicode151Tables},
};

std::optional<nlohmann::json> load(const std::string& name) {
  std::ifstream file(kDataDir / name);
  if (!file) {
    return std::nullopt;
  }
  return nlohmann::json::parse(file);
}

std::string search_of(const Url& url) {
  const auto query = url.query();
  return query && !query->empty() ? "?" + std::string(*query) : "";
}

std::string hash_of(const Url& url) {
  const auto fragment = url.fragment();
  return fragment && !fragment->empty() ? "#" + std::string(*fragment) : "";
}

std::string host_with_port(const Url& url) {
  std::string host(url.host_text());
  if (url.port()) {
    host += fmt::format(":{}", *url.port());
  }
  return host;
}

// Returns the mismatches of one urltestdata entry, empty when it passes.
std::string check_url_entry(const nlohmann::json& entry) {
  const std::string input = entry["input"];
  std::optional<Url> base;
  if (!entry["base"].is_null()) {
    auto parsed_base = Url::parse(entry["base"].get<std::string>());
    if (!parsed_base) {
      return "base did not parse";
    }
    base = std::move(*parsed_base);
  }
  const auto url = Url::parse(input, base ? &*base : nullptr);
  if (entry.value("failure", false)) {
    return url ? "parsed, expected failure: " + url->href() : "";
  }
  if (!url) {
    return fmt::format("failed ({})", url.error().message());
  }
  std::string mismatches;
  const auto expect = [&](const char* key, const std::string& actual) {
    if (entry.contains(key) && entry[key].get<std::string>() != actual) {
      mismatches +=
          fmt::format(" {}: got '{}' want '{}';", key, actual, entry[key].get<std::string>());
    }
  };
  expect("href", url->href());
  expect("origin", url->origin().serialize());
  expect("protocol", std::string(url->scheme()) + ":");
  expect("username", std::string(url->username()));
  expect("password", std::string(url->password()));
  expect("host", host_with_port(*url));
  expect("hostname", std::string(url->host_text()));
  expect("port", url->port() ? std::to_string(*url->port()) : "");
  expect("pathname", std::string(url->path()));
  expect("search", search_of(*url));
  expect("hash", hash_of(*url));
  return mismatches;
}

// As the web-platform-tests harness does: the host inside "https://<input>/x" must come out as
// the expected ASCII, with the rest of the URL untouched, or the URL must fail to parse.
std::string check_toascii_entry(const nlohmann::json& entry) {
  const std::string input = entry["input"];
  const auto url = Url::parse("https://" + input + "/x");
  if (entry["output"].is_null()) {
    return url ? "parsed, expected failure: " + url->href() : "";
  }
  const std::string output = entry["output"];
  if (!url) {
    return fmt::format("failed ({})", url.error().message());
  }
  std::string mismatches;
  if (host_with_port(*url) != output || url->host_text() != output) {
    mismatches += fmt::format(" host: got '{}' want '{}';", host_with_port(*url), output);
  }
  if (url->path() != "/x") {
    mismatches += fmt::format(" pathname: got '{}';", url->path());
  }
  if (url->href() != "https://" + output + "/x") {
    mismatches += fmt::format(" href: got '{}';", url->href());
  }
  return mismatches;
}

template <typename Check>
void run_entries(const char* file_name, Check check) {
  const auto data = load(file_name);
  if (!data) {
    GTEST_SKIP() << "no conformance data at " << (kDataDir / file_name).string();
  }
  int total = 0;
  int passed = 0;
  int known = 0;
  for (const auto& entry : *data) {
    if (!entry.is_object()) {
      continue;  // comments
    }
    ++total;
    const std::string input = entry["input"];
    const std::string mismatches = check(entry);
    const bool listed = kIdnaKnownDifferences.contains(input);
    if (mismatches.empty()) {
      ++passed;
      EXPECT_FALSE(listed) << "'" << input << "' passes now: take it off the known differences";
    } else if (listed) {
      ++known;
      std::cout << fmt::format("known difference '{}': {}\n", input,
                               kIdnaKnownDifferences.at(input));
    } else {
      ADD_FAILURE() << file_name << " input '" << input << "' base "
                    << entry.value("base", nlohmann::json()).dump() << ": " << mismatches;
    }
  }
  std::cout << fmt::format("{}: {}/{} passed", file_name, passed, total);
  if (known > 0) {
    std::cout << fmt::format(" ({} known IDNA differences)", known);
  }
  std::cout << "\n";
}

TEST(UrlConformance, UrlTestData) {
  run_entries("urltestdata.json", check_url_entry);
}

TEST(UrlConformance, ToAscii) {
  run_entries("toascii.json", check_toascii_entry);
}

}  // namespace
}  // namespace brelm::url
