#pragma once

#include <filesystem>
#include <string>

namespace brelm::testing {

// Registers, in the data and configuration folders under `home`, a recording handler as the
// default for web, mail and telephone addresses: every address the program hands to the system is
// posted to `report_to` instead of opening anything.
void register_recording_handler(const std::filesystem::path& home, const std::string& report_to);

}  // namespace brelm::testing
