// Building the largest menu bar the page may send into a real GTK window: the GtkMenuBar with its
// 800 items and their shortcuts, replacing the bar before (so each round also tears one down).
// Needs a display (xvfb-run).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glib.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "bench/largest_menu.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "src/menu/default_menu_bar.hpp"
#include "src/menu/menu_bar.hpp"

namespace {

brelm::shell::Backend* backend = nullptr;

class BenchHost final : public brelm::shell::BackendHost {
 public:
  std::function<void()> on_ready;
  void loop_ready() override { on_ready(); }
  void page_call(brelm::shell::RawInvoke /*call*/) override {}
  void window_event(const std::string& /*label*/,
                    const brelm::shell::WindowEvent& /*event*/) override {}
  void run_event(const brelm::shell::RunEvent& /*event*/) override {}
  void menu_event(const std::string& /*id*/) override {}
};

brelm::shell::MenuBar largest_bar() {
  return brelm::build_menu_bar(
      brelm::bench::largest_menu_groups(),
      brelm::shell::AboutData{.name = "Brelm", .version = "0.3.0", .copyright = std::nullopt});
}

void GtkBuildLargestBar(benchmark::State& state) {
  const brelm::shell::MenuBar bar = largest_bar();
  for (auto _ : state) {
    if (!backend->set_menu(bar)) state.SkipWithError("the bar was not installed");
  }
}
BENCHMARK(GtkBuildLargestBar)->Unit(benchmark::kMillisecond);

// The same, with the work GTK does before the bar is on screen (size requests, allocation,
// drawing) run to the end each time.
void GtkBuildAndShowLargestBar(benchmark::State& state) {
  const brelm::shell::MenuBar bar = largest_bar();
  for (auto _ : state) {
    if (!backend->set_menu(bar)) state.SkipWithError("the bar was not installed");
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}
BENCHMARK(GtkBuildAndShowLargestBar)->Unit(benchmark::kMillisecond);

// For scale: the bar setup installs (five menus, 28 entries).
void GtkBuildDefaultBar(benchmark::State& state) {
  const brelm::shell::MenuBar bar = brelm::build_menu_bar(
      brelm::DEFAULT_MENU_BAR("Brelm"),
      brelm::shell::AboutData{.name = "Brelm", .version = "0.3.0", .copyright = std::nullopt});
  for (auto _ : state) {
    if (!backend->set_menu(bar)) state.SkipWithError("the bar was not installed");
  }
}
BENCHMARK(GtkBuildDefaultBar)->Unit(benchmark::kMicrosecond);

brelm::shell::WindowSpec blank_window() {
  brelm::shell::WindowSpec spec;
  spec.config.label = "main";
  spec.config.url = *brelm::url::Url::parse("about:blank");
  spec.on_navigation = [](const brelm::url::Url&) { return true; };
  spec.on_new_window = [](const brelm::url::Url&) { return brelm::shell::NewWindowResponse::Deny; };
  spec.on_download = [](brelm::shell::DownloadEvent&) { return false; };
  spec.on_page_load = [](const brelm::shell::PageLoadEvent&) {};
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto made =
      brelm::shell::gtk::make_backend(fmt::format("org.brelm.MenuBench.p{}", getpid()), {argv[0]});
  backend = made.get();
  BenchHost host;
  int status = 0;
  host.on_ready = [&] {
    if (backend->create_window(blank_window(), {})) {
      benchmark::RunSpecifiedBenchmarks();
    } else {
      status = 1;
    }
    backend->request_exit();
  };
  backend->attach(host);
  backend->run();
  benchmark::Shutdown();
  return status;
}
