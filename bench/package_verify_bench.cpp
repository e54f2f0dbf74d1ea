// Verifying a 100 MiB update package with a prehashed ("ED") signature, beside `minisign -V` on
// the same file and signature in the same run; keys and signature are made by the minisign tool.
//
// Each iteration times both, one after the other, with the file in the page cache for both:
//   brelm_ms     our whole work on a package that is on disk: reading it in 64 KiB pieces into
//                PackageDigest, then verify_package (decoding the key and the signature, both
//                signature checks, the signed version). During an install the hashing overlaps
//                the download, so the install itself waits only for verify_package; this
//                figure counts the hashing too, to compare like with like.
//   minisign_ms  the whole `minisign -V -q` command: starting the process, reading and hashing
//                the file, both signature checks.
//   ratio        brelm_ms / minisign_ms (goal: at most 1.1).
// The benchmark's own time is brelm_ms. Build it optimised (the bench preset) for figures.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "shell/components/updater/verify/minisign.hpp"
#include "tests/support/minisign_tool.hpp"

namespace {

using brelm::shell::updater::DownloadedPackage;
using brelm::shell::updater::PackageDigest;
using brelm::test_support::base64;
using brelm::test_support::MinisignWorkbench;
using brelm::test_support::read_file;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPackageSize = 100 * 1024 * 1024;
constexpr std::size_t kPieceSize = 64 * 1024;

// A release as the benchmark needs it: the package, its key pair and its signature.
struct Release {
  MinisignWorkbench workbench;
  MinisignWorkbench::KeyPair key = workbench.generate_key_pair("release");
  std::filesystem::path package = write_package(workbench.folder() / "brelm-0.4.0.tar.gz");
  std::filesystem::path signature = workbench.sign(key, package, "timestamp:1\tversion:0.4.0");
  std::string public_key_base64 = base64(read_file(key.public_key));
  std::string signature_base64 = base64(read_file(signature));

  // Bytes that do not compress, like a real package, from a fixed xorshift sequence.
  static std::filesystem::path write_package(const std::filesystem::path& path) {
    std::string bytes(kPackageSize, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15;
    for (std::size_t i = 0; i < bytes.size(); i += sizeof state) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(bytes.data() + i, &state, sizeof state);
    }
    brelm::test_support::write_file(path, bytes);
    return path;
  }
};

DownloadedPackage hash_package(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  PackageDigest digest;
  std::array<char, kPieceSize> piece;
  while (file.read(piece.data(), piece.size()) || file.gcount() > 0) {
    digest.update(std::as_bytes(std::span(piece).first(static_cast<std::size_t>(file.gcount()))));
  }
  if (!file.eof()) throw std::runtime_error("cannot read " + path.string());
  return {.file = path, .digest = std::move(digest).finish()};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_VerifyPrehashed100MiBPackageBesideMinisign(benchmark::State& state) {
  static const auto release = std::make_unique<Release>();
  double brelm_seconds = 0;
  double minisign_seconds = 0;
  for (auto _ : state) {
    const auto brelm_start = Clock::now();
    const auto verified =
        brelm::shell::updater::verify_package(release->public_key_base64, release->signature_base64,
                                              "0.4.0", hash_package(release->package));
    const double brelm = seconds_since(brelm_start);
    if (!verified) state.SkipWithError(verified.error().message.c_str());

    const auto minisign_start = Clock::now();
    const bool minisign_verified =
        release->workbench.verifies(release->key, release->package, release->signature);
    const double minisign = seconds_since(minisign_start);
    if (!minisign_verified) state.SkipWithError("minisign -V refused the signature");

    state.SetIterationTime(brelm);
    brelm_seconds += brelm;
    minisign_seconds += minisign;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["brelm_ms"] = brelm_seconds * 1000 / iterations;
  state.counters["minisign_ms"] = minisign_seconds * 1000 / iterations;
  state.counters["ratio"] = brelm_seconds / minisign_seconds;
}
BENCHMARK(BM_VerifyPrehashed100MiBPackageBesideMinisign)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
