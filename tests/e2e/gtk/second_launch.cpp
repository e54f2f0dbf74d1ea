// A later launch of the program: `second_launch <application id> [url...]` runs the backend with
// the same id, which hands the launch to the running instance and returns. Exits 3 when it found
// no running instance and became the primary one itself.
#include <string>
#include <vector>

#include "shell/gtk/gtk_backend.hpp"

namespace {

class ExitWhenPrimary final : public brelm::shell::BackendHost {
 public:
  explicit ExitWhenPrimary(brelm::shell::Backend& backend) : backend_(backend) {}
  bool became_primary = false;

  void loop_ready() override {
    became_primary = true;
    backend_.request_exit();
  }
  void page_call(brelm::shell::RawInvoke /*call*/) override {}
  void window_event(const std::string& /*label*/,
                    const brelm::shell::WindowEvent& /*event*/) override {}
  void run_event(const brelm::shell::RunEvent& /*event*/) override {}
  void menu_event(const std::string& /*id*/) override {}

 private:
  brelm::shell::Backend& backend_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::vector<std::string> arguments{argv[0]};
  for (int i = 2; i < argc; ++i) arguments.emplace_back(argv[i]);
  auto backend = brelm::shell::gtk::make_backend(argv[1], arguments);
  ExitWhenPrimary host(*backend);
  backend->attach(host);
  backend->run();
  return host.became_primary ? 3 : 0;
}
