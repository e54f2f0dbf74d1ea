// URL parsing over addresses like the ones the program sees: app pages with paths and queries,
// IDN hosts, IP literals, relative references against a page, mailto: and data: URLs.

#include <benchmark/benchmark.h>

#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "base/url/url.hpp"

namespace {

using brelm::url::Url;

constexpr std::string_view kAbsolute[] = {
    "https://app.brelm.example/",
    "https://app.brelm.example/workspace/42/documents?sort=modified&order=desc",
    "https://app.brelm.example/search?q=quarterly%20report&page=3#results",
    "https://user:secret@files.brelm.example:8443/share/a/b/../c/./d.pdf",
    "http://localhost:3000/api/v1/items?id=17&fields=name,size",
    "https://www.example.com/index.html?utm_source=newsletter&utm_medium=email&utm_campaign=spring",
    "https://cdn.example.net/assets/app.3f9a1c.js",
    "wss://live.brelm.example/socket?token=abc123",
    "ftp://ftp.example.org/pub/README",
    "file:///home/user/Documents/report.pdf",
    "HTTPS://Mixed.Case.Example/Path/To/Resource",
    "http://192.168.1.20:8080/status",
    "http://0x7f.1/health",
    "http://[2001:db8::1]:8080/metrics",
    "http://[::ffff:192.0.2.128]/",
    "mailto:support@brelm.example?subject=Help%20needed&body=Hi",
    "data:text/plain;charset=utf-8,Hello%2C%20World",
    "data:image/"
    "png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==",
    "about:blank",
    "blob:https://app.brelm.example/550e8400-e29b-41d4-a716-446655440000",
};

constexpr std::string_view kIdn[] = {
    "https://b\xC3\xBC"
    "cher.example/katalog?seite=2",
    "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
    "https://xn--bcher-kva.example/",
    "https://M\xC3\xBCnchen.example/stadtplan",
};

constexpr std::string_view kRelative[] = {
    "../images/logo.svg",
    "/workspace/42/settings",
    "?tab=members",
    "#section-3",
    "//cdn.example.net/fonts/inter.woff2",
    "page.html?x=1",
    "./a/b/../../c",
};

// One address per iteration, cycling through the set, so the reported time is per address.
void parse_each(benchmark::State& state, std::span<const std::string_view> inputs,
                const Url* base) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Url::parse(inputs[next], base));
    next = next + 1 == inputs.size() ? 0 : next + 1;
  }
}

void BM_ParseAbsolute(benchmark::State& state) {
  parse_each(state, kAbsolute, nullptr);
}
BENCHMARK(BM_ParseAbsolute);

void BM_ParseIdn(benchmark::State& state) {
  parse_each(state, kIdn, nullptr);
}
BENCHMARK(BM_ParseIdn);

void BM_ParseRelativeWithBase(benchmark::State& state) {
  const auto base = Url::parse("https://app.brelm.example/workspace/42/documents/index.html?v=2");
  parse_each(state, kRelative, &*base);
}
BENCHMARK(BM_ParseRelativeWithBase);

void BM_ParseMixedSet(benchmark::State& state) {
  const auto base = Url::parse("https://app.brelm.example/workspace/42/documents/index.html?v=2");
  std::vector<std::string_view> all(std::begin(kAbsolute), std::end(kAbsolute));
  all.insert(all.end(), std::begin(kIdn), std::end(kIdn));
  all.insert(all.end(), std::begin(kRelative), std::end(kRelative));
  parse_each(state, all, &*base);
}
BENCHMARK(BM_ParseMixedSet);

void BM_Origin(benchmark::State& state) {
  const auto url = Url::parse("https://user:secret@files.brelm.example:8443/share/d.pdf");
  const auto other = Url::parse("https://files.brelm.example:8443/");
  for (auto _ : state) {
    benchmark::DoNotOptimize(url->origin() == other->origin());
  }
}
BENCHMARK(BM_Origin);

}  // namespace
