#pragma once

#include <filesystem>

namespace brelm::shell::updater {

// Whether `file` (not followed when it is a link) starts with the ELF header of a program (an
// executable or a position-independent one) of the class, byte order and machine this program was
// built for.
bool is_program_for_this_machine(const std::filesystem::path& file);

}  // namespace brelm::shell::updater
