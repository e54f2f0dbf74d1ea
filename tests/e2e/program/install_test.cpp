// The program as its users install it (`cmake --install` into a folder of their choosing), and the
// desktop that then reads its desktop file: menus and docks, which show its icon and match it to
// the program's launcher entry, and deep links, which start it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/glib_memory.hpp"
#include "tests/e2e/program/cmake_install.hpp"
#include "tests/e2e/program/program_fixture.hpp"
#include "tests/e2e/program/program_session.hpp"
#include "tests/support/bundle_folder.hpp"
#include "tests/support/minisign_tool.hpp"

namespace brelm {
namespace {

namespace fs = std::filesystem;
using shell::gtk::GCharPtr;
using shell::gtk::GErrorPtr;

constexpr unsigned kIconSizes[] = {BRELM_ICON_SIZES};

using testing::cmake_install;
using testing::Finished;
using testing::run_and_read;

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// A desktop file's keys as the desktop reads them.
class DesktopEntry {
 public:
  explicit DesktopEntry(const fs::path& file) : file_(g_key_file_new()) {
    GErrorPtr error;
    if (g_key_file_load_from_file(file_.get(), file.c_str(), G_KEY_FILE_NONE, error.out()) == FALSE)
      ADD_FAILURE() << file << ": " << error.message();
  }
  std::string value(const char* key) const {
    const GCharPtr text(g_key_file_get_string(file_.get(), "Desktop Entry", key, nullptr));
    return text ? text.get() : "";
  }
  // The Exec key's command line, split into its arguments as a launch does.
  std::vector<std::string> exec_arguments() const {
    gchar** argv = nullptr;
    if (g_shell_parse_argv(value("Exec").c_str(), nullptr, &argv, nullptr) == FALSE) return {};
    std::vector<std::string> arguments(argv, argv + g_strv_length(argv));
    g_strfreev(argv);
    return arguments;
  }

 private:
  std::unique_ptr<GKeyFile, KeyFileFree> file_;
};

// What the desktop needs from an installed program's desktop file: one that desktop-file-validate
// accepts, named after the bundle identifier, whose icon is in the hicolor theme in every size, and
// whose Exec starts the installed executable with the address of a deep link.
void expect_desktop_file(const fs::path& prefix, const std::string& identifier,
                         const std::string& executable) {
  const fs::path file = prefix / "share/applications" / (identifier + ".desktop");
  ASSERT_TRUE(fs::exists(file)) << file;
  const Finished validated = run_and_read({"desktop-file-validate", file});
  EXPECT_TRUE(validated.exited_zero && validated.output.empty()) << validated.output;

  const DesktopEntry entry(file);
  EXPECT_EQ(entry.value("Icon"), identifier);
  for (const unsigned size : kIconSizes) {
    const fs::path icon = prefix / "share/icons/hicolor" / fmt::format("{0}x{0}", size) / "apps" /
                          (entry.value("Icon") + ".png");
    gint width = 0;
    gint height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(icon.c_str(), &width, &height);
    ASSERT_NE(format, nullptr) << "no image at " << icon;
    EXPECT_EQ(GCharPtr(gdk_pixbuf_format_get_name(format)).get(), std::string("png"));
    EXPECT_EQ(width, static_cast<gint>(size));
    EXPECT_EQ(height, static_cast<gint>(size));
  }
  const fs::path installed = prefix / "bin" / executable;
  EXPECT_EQ(entry.exec_arguments(), (std::vector<std::string>{installed, "%u"}));
  EXPECT_EQ(::access(installed.c_str(), X_OK), 0) << installed;
  EXPECT_EQ(entry.value("MimeType"), "x-scheme-handler/brelm;");
  // GTK names the windows' WM_CLASS after the executable, by which docks find the program's
  // windows for the icon.
  EXPECT_EQ(entry.value("StartupWMClass"), executable);
}

TEST(InstallRules, InstallTheReleaseProgramWithItsDesktopFileAndIconsAndNothingElse) {
  const testing::TemporaryFolder folder(testing::current_test_prefix("brelm-install"));
  // A folder whose name the Exec key has to quote.
  const fs::path prefix = folder.path() / "Brelm $apps";
  ASSERT_TRUE(cmake_install(prefix));
  expect_desktop_file(prefix, BRELM_RELEASE_IDENTIFIER, "brelm");
  std::vector<std::string> programs;
  for (const auto& program : fs::directory_iterator(prefix / "bin"))
    programs.push_back(program.path().filename());
  EXPECT_EQ(programs, std::vector<std::string>{"brelm"})
      << "the demo and test builds are installed only on request";
}

// A new prefix becomes the program's bundle, which updates itself only while it holds nothing but
// the files its marker lists; an install over it keeps them listed.
TEST(InstallRules, ANewPrefixBecomesABundleWhoseMarkerListsTheInstalledFiles) {
  const testing::TemporaryFolder folder(testing::current_test_prefix("brelm-install"));
  const fs::path prefix = folder.path() / "Brelm $apps";
  const std::string marker = std::string(BRELM_RELEASE_IDENTIFIER) + ".bundle";
  const auto listed_and_present = [&] {
    std::string present = std::string(BRELM_RELEASE_IDENTIFIER) + "\n";
    for (const auto& file : testing::files_below(prefix)) {
      if (file != marker) present += file + "\n";
    }
    return std::pair{test_support::read_file(prefix / marker), present};
  };
  ASSERT_TRUE(cmake_install(prefix));
  const auto [listed, present] = listed_and_present();
  EXPECT_EQ(listed, present);
  EXPECT_NE(listed.find("\nbin/brelm\n"), std::string::npos);

  ASSERT_TRUE(cmake_install(prefix));
  EXPECT_EQ(listed_and_present(), std::pair(listed, present));
}

TEST_F(ProgramEndToEnd, ADeepLinkFromTheDesktopStartsTheInstalledProgramWhichDocksFind) {
  const fs::path prefix = home_ / "Brelm $apps";
  ASSERT_TRUE(cmake_install(prefix, "brelm-e2e"));
  expect_desktop_file(prefix, kIdentifier, "brelm-e2e");
  const std::string reporter = page_with("await report({page: location.pathname});");
  start_origin().route("/", "text/html", reporter);
  start_origin().route("/projects/1", "text/html", reporter);

  // Registered for this user as the README says, and followed as the desktop follows a link: by
  // the handler of its scheme among the registered desktop files.
  const fs::path applications = home_ / "data/applications";
  const fs::path desktop_file =
      prefix / "share/applications" / (std::string(kIdentifier) + ".desktop");
  const Finished registered =
      run_and_read({"desktop-file-install", "--dir", applications, desktop_file});
  ASSERT_TRUE(registered.exited_zero) << registered.output;
  const Finished indexed = run_and_read({"update-desktop-database", applications});
  ASSERT_TRUE(indexed.exited_zero) << indexed.output;
  testing::LauncherDock dock;
  const GCharPtr gio(g_find_program_in_path("gio"));
  ASSERT_TRUE(gio) << "no gio on PATH";
  RunningProgram desktop(gio.get(), home_, {"open", "brelm://projects/1"});
  EXPECT_EQ(wait_for_report(start_origin())["page"], "/projects/1");
  const auto on_the_bus = testing::program_on_the_bus(dock.bus(), kIdentifier, kReportDeadline);
  ASSERT_TRUE(on_the_bus) << "the program never took its bus name";
  EXPECT_EQ(fs::read_symlink(fmt::format("/proc/{}/exe", on_the_bus->pid)),
            prefix / "bin/brelm-e2e");

  // The address by which the program announces itself to a dock names the installed desktop file.
  const std::size_t heard = dock.updates().size();
  ASSERT_TRUE(dock.start_as_dock());
  const auto update = dock.wait_for_update(
      heard,
      [&](const testing::LauncherDock::Entry& entry) {
        return entry.owner == on_the_bus->unique_name;
      },
      kReportDeadline);
  ASSERT_TRUE(update) << "the program told the dock nothing";
  EXPECT_EQ(update->app_uri, "application://" + desktop_file.filename().string());
}

}  // namespace
}  // namespace brelm
