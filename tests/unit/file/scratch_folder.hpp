/*
 * Gives file tests a scratch folder whose name starts with a prefix for the running test. Members
 * initialize in declared order, so scratch_ must stay above folder_.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temporary_folder.hpp"

namespace brelm::file {

// A fresh folder named after the running test, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  static void write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps line endings as they are, so read returns exactly the bytes write stored.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  brelm::testing::TemporaryFolder scratch_{brelm::testing::current_test_prefix("brelm-unit-file")};
  // This is a copy of the path taken once at construction, and tests use it as the root for their
  // files.
  const std::filesystem::path folder_ = scratch_.path();
};

}  // namespace brelm::file
