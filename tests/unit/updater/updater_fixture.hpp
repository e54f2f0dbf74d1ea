#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/components/updater/updater.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/scripted_server.hpp"
#include "tests/support/temporary_folder.hpp"

namespace brelm::shell::updater {

using testing::ScriptedServer;

// A fresh folder for each test, and an updater of version 0.3.0 whose endpoint is a loopback
// server.
class UpdaterTest : public ::testing::Test {
 protected:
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

  brelm::testing::TemporaryFolder scratch_{brelm::testing::current_test_prefix("brelm-updater")};
  const std::filesystem::path folder_ = scratch_.path();
};

}  // namespace brelm::shell::updater
