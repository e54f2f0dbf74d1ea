/*
 * main hands argc and argv to run, whose callback builds the GTK backend from the configured app
 * identifier.
 */
#include "src/lib/app_main.hpp"

#include "shell/gtk/gtk_backend.hpp"
#include "src/lib/run.hpp"

namespace brelm {

void app_main(int argc, char** argv) {
  run([argc, argv](const config::AppContext& context) {
    return shell::gtk::make_backend(context.config.identifier, argc, argv);
  });
}

}  // namespace brelm

int main(int argc, char** argv) {
  brelm::app_main(argc, argv);
}
