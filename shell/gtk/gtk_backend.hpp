#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/backend.hpp"

namespace brelm::shell::gtk {

// The GTK 3 + WebKitGTK backend. `application_id` is the bundle identifier: it names the
// single-instance bus name, the website data folders and the launcher entry, and must be a valid
// GApplication id (reverse-DNS) for single-instance handling. `arguments` is the program's argv,
// argv[0] first: URLs among the rest are opened; a restart starts the program without them.
// Construct it on the thread that will run the loop: that thread becomes the main thread.
std::unique_ptr<Backend> make_backend(const std::string& application_id,
                                      std::vector<std::string> arguments = {});

}  // namespace brelm::shell::gtk
