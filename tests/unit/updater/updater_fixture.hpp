#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "shell/components/updater/updater.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/scripted_server.hpp"

namespace brelm::shell::updater {

using testing::ScriptedServer;

// A fresh folder for each test, and an updater of version 0.3.0 whose endpoint is a loopback
// server.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have a "/" in their names: one folder each all the same.
    std::string name = fmt::format("brelm-updater-{}-{}-{}", test->test_suite_name(), test->name(),
                                   ::getpid());
    std::ranges::replace(name, '/', '-');
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The program's own time-outs: a loaded machine may take seconds to hand over a connection.
  static UpdaterOptions test_options() {
    UpdaterOptions options;
    options.platforms = fallback_platforms("darwin", "x86_64");
    return options;
  }

  // A short stall time, for the tests of a server that stops sending.
  static UpdaterOptions stall_options() {
    UpdaterOptions options = test_options();
    options.limits.stall_timeout = std::chrono::seconds(1);
    return options;
  }

  Updater make_updater(const std::string& endpoint, std::string pubkey = "unused",
                       UpdaterOptions options = test_options()) const {
    auto updater = Updater::create({.endpoints = {endpoint}, .pubkey = std::move(pubkey)},
                                   *semver::parse("0.3.0"), std::move(options));
    EXPECT_TRUE(updater) << updater.error().message;
    return *std::move(updater);
  }

  // Writes a whole file, making its folders.
  static void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    test_support::write_file(file, content);
  }

  std::filesystem::path folder_;
};

}  // namespace brelm::shell::updater
