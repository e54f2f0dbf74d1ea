// The largest menu bar the page may send, in a real GTK window: 10 menus of 800 items with their
// shortcuts. Each round changes every item's label, since the same bar again is left alone. Needs a
// display (xvfb-run).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glib.h>
#include <unistd.h>

#include <array>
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

const brelm::shell::AboutData kAbout{
    .name = "Brelm", .version = "0.3.0", .copyright = std::nullopt};

// Two largest bars that differ in every item's label.
std::array<brelm::shell::MenuBar, 2> largest_bars() {
  return {brelm::build_menu_bar(brelm::bench::largest_menu_groups("Item"), kAbout),
          brelm::build_menu_bar(brelm::bench::largest_menu_groups("Entry"), kAbout)};
}

// Drop-downs that were never shown only take the new description; the shortcuts stay.
void GtkChangeLargestBar(benchmark::State& state) {
  const auto bars = largest_bars();
  std::size_t round = 0;
  for (auto _ : state) {
    if (!backend->set_menu(bars[++round % 2])) state.SkipWithError("the bar was not installed");
  }
}
BENCHMARK(GtkChangeLargestBar)->Unit(benchmark::kMillisecond);

// The same, with the work GTK does before the bar is on screen (size requests, allocation,
// drawing) run to the end each time.
void GtkChangeAndShowLargestBar(benchmark::State& state) {
  const auto bars = largest_bars();
  std::size_t round = 0;
  for (auto _ : state) {
    if (!backend->set_menu(bars[++round % 2])) state.SkipWithError("the bar was not installed");
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}
BENCHMARK(GtkChangeAndShowLargestBar)->Unit(benchmark::kMillisecond);

// For scale: from the bar setup installs (five menus, 28 entries) to the largest and back, which
// makes and drops most of the menus and shortcuts.
void GtkSwapDefaultAndLargestBars(benchmark::State& state) {
  const std::array<brelm::shell::MenuBar, 2> bars{
      brelm::build_menu_bar(brelm::DEFAULT_MENU_BAR("Brelm"), kAbout), largest_bars()[0]};
  std::size_t round = 0;
  for (auto _ : state) {
    if (!backend->set_menu(bars[++round % 2])) state.SkipWithError("the bar was not installed");
  }
}
BENCHMARK(GtkSwapDefaultAndLargestBars)->Unit(benchmark::kMillisecond);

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
