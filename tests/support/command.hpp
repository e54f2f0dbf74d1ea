#pragma once

#include <string>
#include <vector>

namespace brelm::testing {

// Runs a program found on PATH with these arguments (no shell), waits for it and gives its exit
// code, or -1 when it could not start or was ended by a signal.
int run_command(const std::vector<std::string>& arguments);

}  // namespace brelm::testing
