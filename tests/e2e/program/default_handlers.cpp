/*
 * Writes a hidden desktop entry that runs the recording script with the report address and the
 * opened address, then a mimeapps.list under the config folder naming that entry the default
 * handler for each scheme in kSchemes.
 */
#include "tests/e2e/program/default_handlers.hpp"

#include <fmt/format.h>

#include <fstream>

namespace brelm::testing {

namespace {
constexpr const char* kSchemes[] = {"http", "https", "mailto", "tel"};
constexpr const char* kDesktopFile = "brelm-e2e-recorder.desktop";
}  // namespace

void register_recording_handler(const std::filesystem::path& home, const std::string& report_to) {
  const auto applications = home / "data" / "applications";
  std::filesystem::create_directories(applications);
  std::string mime_types;
  for (const char* scheme : kSchemes) mime_types += fmt::format("x-scheme-handler/{};", scheme);
  // When the entry is launched, %u is replaced by the address being opened.
  std::ofstream(applications / kDesktopFile)
      << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
      << fmt::format("Exec=python3 {} {} %u\n", BRELM_RECORD_OPEN, report_to)
      << "MimeType=" << mime_types << "\n";

  std::filesystem::create_directories(home / "config");
  // Opening with ofstream truncates the file, so any defaults written to it before are replaced.
  std::ofstream defaults(home / "config" / "mimeapps.list");
  defaults << "[Default Applications]\n";
  for (const char* scheme : kSchemes) {
    defaults << fmt::format("x-scheme-handler/{}={}\n", scheme, kDesktopFile);
  }
}

}  // namespace brelm::testing
