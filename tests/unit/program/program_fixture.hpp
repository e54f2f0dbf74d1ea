#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "src/app/run.hpp"
#include "src/config/app_config.hpp"
#include "tests/support/temporary_folder.hpp"

namespace brelm {

// The program's application on the headless backend, with its data and configuration folders in a
// fresh temporary folder. `start()` runs setup as the loop's ready event would.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend =
        std::make_unique<shell::headless::HeadlessBackend>(shell::headless::HeadlessOptions{
            .data_home = root_ / "data", .config_home = root_ / "config"});
    backend_ = backend.get();
    auto app = make_app_builder().build(config::build_context({}), std::move(backend));
    ASSERT_TRUE(app) << app.error().message;
    app_.emplace(*std::move(app));
  }

  void start() { backend_->signal_loop_ready(); }

  std::filesystem::path last_page_file() const {
    return root_ / "data" / app_->context().config.identifier / "last-page.txt";
  }

  void write_last_page(const std::string& content) const {
    std::filesystem::create_directories(last_page_file().parent_path());
    std::ofstream(last_page_file(), std::ios::binary) << content;
  }

  std::string read_last_page() const {
    std::ifstream in(last_page_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  shell::headless::HeadlessBackend& backend() { return *backend_; }
  const shell::App& app() const { return *app_; }
  // Lets go of the handle that owns the application: it ends, with its backend, once no call of the
  // shell's holds it any more. backend() and app() are gone from then on.
  void end_application() { app_.reset(); }

 private:
  testing::TemporaryFolder root_folder_{testing::current_test_prefix("brelm-unit")};
  const std::filesystem::path root_ = root_folder_.path();
  shell::headless::HeadlessBackend* backend_ = nullptr;
  std::optional<shell::App> app_;
};

}  // namespace brelm
