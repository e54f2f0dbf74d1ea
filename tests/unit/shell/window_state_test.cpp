/*
 * Tests the window-state component end to end. Each test builds an app whose config home is a
 * per-test temporary folder, then opens windows on the test backend. It drives moves, resizes,
 * maximizing or closing, then exits so the component writes its JSON file. Finally it reads that
 * file back, or starts a second app on the same home to see what is restored. Nothing is on disk
 * until finish runs the exit steps, so a test must call it before reading what was saved. Other
 * tests plant corrupt, special, oversized or linked files to check what is read and how saving
 * behaves.
 */
#include "shell/components/window_state.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/temporary_folder.hpp"
#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using Geometry = Backend::Geometry;

class WindowStateTest : public ::testing::Test {
 protected:
  // Tests read what the component wrote at this path, so it agrees with where the component puts
  // its file when built from the test program context.
  std::filesystem::path folder() const { return home_.path() / "app.brelm.test"; }
  std::filesystem::path file() const { return folder() / ".window-state.json"; }

  // A fresh app holding only the window-state component, with its file named like file() and the
  // flags chosen per test. config_home points at the temporary home, so runs never touch real user
  // settings.
  testing::TestApp start(StateFlags flags = StateFlags::All) {
    AppBuilder builder;
    builder.add_component(
        window_state_component({.file_name = ".window-state.json", .flags = flags}));
    return testing::build_app(builder, testing::program_context(), {.config_home = home_.path()});
  }

  // The exit steps write the file.
  static void finish(testing::TestApp& test) {
    // Asking to exit and then running the loop until it ends lets the exit steps, and with them
    // the save, happen before the fixture reads the file.
    test.app.exit(0);
    run_until_exit(test.app, nullptr);
  }

  void write_file(const std::string& text) const {
    // The folder is made first because a test may plant a file before any app has run, and the
    // stream cannot open a file in a missing folder.
    std::filesystem::create_directories(folder());
    std::ofstream(file()) << text;
  }

  // A missing file reads as an empty string, which makes the callers' JSON parse fail the test.
  std::string read_file() const {
    std::ifstream stream(file());
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
  }

  // The backend's record of a window is where a restored state shows up.
  static Geometry geometry(const testing::TestApp& test, const std::string& label = "main") {
    return test.backend->window(label)->geometry;
  }

  // Each test gets its own home named after the current test, so tests do not share a state file.
  brelm::testing::TemporaryFolder home_{brelm::testing::current_test_prefix("brelm-shell")};
};

// An entry that differs from a fresh window in every flag-controlled field: hidden, undecorated
// and fullscreen, at 1000 by 700 and at (40, 50). It is used to see which fields a set of flags
// restores, and as a well-formed entry to copy.
const nlohmann::json kSavedHiddenFullscreen = {{"main",
                                                {{"width", 1000},
                                                 {"height", 700},
                                                 {"x", 40},
                                                 {"y", 50},
                                                 {"prev_x", 40},
                                                 {"prev_y", 50},
                                                 {"maximized", false},
                                                 {"visible", false},
                                                 {"decorated", false},
                                                 {"fullscreen", true}}}};

TEST_F(WindowStateTest, SavesOnExitAndRestoresInTheNextRun) {
  {
    auto test = start();
    testing::build_window(test.app);
    // The move and resize set the normal place and size that maximizing must remember.
    test.backend->user_move("main", 40, 50);
    test.backend->user_resize("main", 1000, 700);
    // Maximizing moves the window to the corner; the place it came from is kept.
    ASSERT_TRUE(test.backend->toggle_maximize("main"));
    // Stands for the maximize moving the window to the corner. The saved x and y become 0 while
    // prev_x and prev_y keep 40 and 50, as the expected JSON shows.
    test.backend->user_move("main", 0, 0);
    EXPECT_FALSE(std::filesystem::exists(file()));
    finish(test);
  }
  const auto saved = nlohmann::json::parse(read_file());
  EXPECT_EQ(saved, (nlohmann::json{{"main",
                                    {{"width", 1000},
                                     {"height", 700},
                                     {"x", 0},
                                     {"y", 0},
                                     {"prev_x", 40},
                                     {"prev_y", 50},
                                     {"maximized", true},
                                     {"visible", true},
                                     {"decorated", true},
                                     {"fullscreen", false}}}}));

  // Second run on the same home: the restored position is 40, 50 from prev_x and prev_y rather
  // than the saved 0, 0, together with the maximized state.
  auto test = start();
  testing::build_window(test.app);
  const Geometry restored = geometry(test);
  EXPECT_EQ(restored.width, 1000);
  EXPECT_EQ(restored.height, 700);
  EXPECT_EQ(restored.x, 40);
  EXPECT_EQ(restored.y, 50);
  EXPECT_TRUE(restored.maximized);
}

TEST_F(WindowStateTest, RestoresOnlyWhatTheFlagsName) {
  write_file(kSavedHiddenFullscreen.dump());
  {
    // With only Size and Position, the file's hidden, undecorated and fullscreen values are not
    // applied. Visible, decorated and fullscreen therefore keep a fresh window's values.
    auto test = start(StateFlags::Size | StateFlags::Position);
    testing::build_window(test.app);
    const Geometry restored = geometry(test);
    EXPECT_EQ(restored.width, 1000);
    EXPECT_EQ(restored.x, 40);
    EXPECT_TRUE(restored.visible);
    EXPECT_TRUE(restored.decorated);
    EXPECT_FALSE(restored.fullscreen);
  }
  // With All, decorated and fullscreen come from the file, but visible stays true although the
  // file says false.
  auto test = start(StateFlags::All);
  testing::build_window(test.app);
  const Geometry restored = geometry(test);
  EXPECT_TRUE(restored.visible) << "a window saved hidden still opens: restoring never hides";
  EXPECT_FALSE(restored.decorated);
  EXPECT_TRUE(restored.fullscreen);
}

TEST_F(WindowStateTest, ACorruptFileIsIgnoredAndLeftAloneUntilExit) {
  // JSON cut off inside the object; its width of 10 must not be applied.
  const std::string corrupt = "{\"main\": {\"width\": 10";
  write_file(corrupt);
  auto test = start();
  testing::build_window(test.app);
  // 800 is the width a window has when nothing is restored, the same default the other tests
  // check.
  EXPECT_EQ(geometry(test).width, 800);
  EXPECT_EQ(read_file(), corrupt);

  finish(test);
  // The third argument false turns off exceptions, so a file that is still corrupt shows up as a
  // discarded value failing is_object.
  const auto saved = nlohmann::json::parse(read_file(), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["main"]["width"], 800);
}

// A FIFO would hold start-up until some writer came, a device would be read until memory ran out,
// and a state file of that size was not written by this component.
TEST_F(WindowStateTest, OnlyASmallRegularFileIsRead) {
  // Three things planted where the state file goes: a FIFO, a link to an endless device, and a
  // valid entry padded with 64 KiB of spaces, which is still valid JSON. Each must leave the
  // window at its 800 default.
  const std::function<void()> plant[] = {
      [this] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); },
      [this] { std::filesystem::create_symlink("/dev/zero", file()); },
      [this] { write_file(kSavedHiddenFullscreen.dump() + std::string(64 * 1024, ' ')); },
  };
  for (const auto& planted : plant) {
    // The folder is wiped and remade for each case, so the planted object is the only thing at
    // that path.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    planted();
    auto test = start();
    testing::build_window(test.app);
    EXPECT_EQ(geometry(test).width, 800);
  }
}

TEST_F(WindowStateTest, SavingNeverWritesThroughLinks) {
  std::filesystem::create_directories(folder());
  // A file outside the app folder with known text. Both the state file and a predictable temporary
  // name beside it link to it, and after saving it must be unchanged.
  const auto victim = home_.path() / "victim";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, file());
  // Where an earlier version put its temporary: a name anybody could guess.
  std::filesystem::path guessed = file();
  // The guessed name is the state file name plus the process id and ".tmp".
  guessed += fmt::format(".{}.tmp", ::getpid());
  std::filesystem::create_symlink(victim, guessed);

  auto test = start();
  testing::build_window(test.app);
  finish(test);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  // The save put a regular file in place of the link instead of writing through it.
  EXPECT_FALSE(std::filesystem::is_symlink(file()));
  EXPECT_TRUE(nlohmann::json::parse(read_file()).contains("main"));
}

TEST_F(WindowStateTest, KeepsOtherWindowsEntriesAndDropsMalformedOnes) {
  // Three entries other than main: settings is a valid copy, broken has a text width, and
  // overflowing has an x of 2^40. After the save, main is added, settings is kept exactly, and
  // broken and overflowing are gone.
  nlohmann::json file_content = kSavedHiddenFullscreen;
  file_content["settings"] = file_content["main"];
  file_content.erase("main");
  file_content["broken"] = {{"width", "wide"}};
  file_content["overflowing"] = file_content["settings"];
  file_content["overflowing"]["x"] = 1LL << 40;
  write_file(file_content.dump());

  auto test = start();
  testing::build_window(test.app);
  finish(test);
  const auto saved = nlohmann::json::parse(read_file());
  EXPECT_TRUE(saved.contains("main"));
  // The valid entry of a window that never opened in this run is written back unchanged.
  EXPECT_EQ(saved["settings"], kSavedHiddenFullscreen["main"]);
  EXPECT_FALSE(saved.contains("broken"));
  EXPECT_FALSE(saved.contains("overflowing"));
}

TEST_F(WindowStateTest, AWindowClosedBeforeExitKeepsItsLastState) {
  auto test = start();
  testing::build_window(test.app);
  testing::build_window(test.app, "other");
  test.backend->user_move("other", 7, 8);
  // The close is not prevented, so the window is gone before exit. Its entry must still hold 7, 8,
  // the state it had when it closed.
  EXPECT_FALSE(test.backend->request_close("other").prevented());
  finish(test);
  const auto saved = nlohmann::json::parse(read_file());
  EXPECT_EQ(saved["other"]["x"], 7);
  EXPECT_EQ(saved["other"]["y"], 8);
}

TEST_F(WindowStateTest, AFailedSaveIsOneLineOnStandardError) {
  // A file where the folder should be: the folder cannot be made.
  std::ofstream(home_.path() / "blocker") << "x";
  AppBuilder builder;
  builder.add_component(window_state_component());
  auto test = testing::build_app(builder, testing::program_context(),
                                 {.config_home = home_.path() / "blocker"});
  testing::build_window(test.app);
  ::testing::internal::CaptureStderr();
  finish(test);
  const std::string output = ::testing::internal::GetCapturedStderr();
  // rfind from position 0 checks that the output starts with the prefix.
  EXPECT_EQ(output.rfind("could not save the window state: ", 0), 0U) << output;
  // The only line feed is the last character, so the message is a single line.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

}  // namespace
}  // namespace brelm::shell
