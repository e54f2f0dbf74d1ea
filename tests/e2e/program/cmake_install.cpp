/*
 * Runs a command synchronously through GLib, searching PATH, and collects whether it exited with
 * zero and its combined output. cmake_install builds a `cmake --install` command line from the
 * build's configured cmake and build folder, adds a component when one is given, and turns the run
 * into a gtest assertion that carries the output on failure.
 */
#include "tests/e2e/program/cmake_install.hpp"

#include <glib.h>

#include "shell/gtk/glib_memory.hpp"

namespace brelm::testing {

using shell::gtk::GCharPtr;
using shell::gtk::GErrorPtr;

Finished run_and_read(const std::vector<std::string>& arguments) {
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv;
  // The strings are copied because argv needs mutable char pointers that stay valid until the
  // spawn returns.
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GErrorPtr error;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                   &status, error.out()) == FALSE) {
    // When the process could not be spawned, GLib's error message stands in for the output.
    return {.exited_zero = false, .output = error.message()};
  }
  const GCharPtr owned_out(out);
  const GCharPtr owned_err(err);
  // Succeeds only for a normal exit with code zero; standard error follows standard output in the
  // text.
  return {.exited_zero = g_spawn_check_wait_status(status, nullptr) != FALSE,
          .output = std::string(out) + err};
}

::testing::AssertionResult cmake_install(const std::filesystem::path& prefix,
                                         const std::string& component) {
  std::vector<std::string> command{BRELM_CMAKE, "--install", BRELM_BUILD_DIR, "--prefix", prefix};
  if (!component.empty()) command.insert(command.end(), {"--component", component});
  const Finished installed = run_and_read(command);
  if (installed.exited_zero) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cmake --install failed:\n" << installed.output;
}

}  // namespace brelm::testing
