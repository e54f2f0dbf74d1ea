/*
 * Starts the desktop build: copies the command-line arguments into strings and gives run a factory
 * that makes the GTK backend from the context's identifier and those arguments.
 */
#include "src/app/app_main.hpp"

#include <string>
#include <vector>

#include "shell/gtk/gtk_backend.hpp"
#include "src/app/run.hpp"

namespace brelm {

void app_main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  run([&arguments](const config::AppContext& context) {
    return shell::gtk::make_backend(context.config.identifier, arguments);
  });
}

}  // namespace brelm

int main(int argc, char** argv) {
  brelm::app_main(argc, argv);
}
