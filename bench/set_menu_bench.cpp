// set_menu with the largest payload the page may send, on the headless backend: decoding and
// checking alone, and the command as the shell dispatches it (capability check, decoding,
// checking, building the bar's description, installing it in the headless backend, handing the
// Dock entries over). What the page sees of set_menu in the real program (argument conversion,
// GTK, redraw) is bench/set_menu/run's.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "bench/largest_menu.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "src/app/run.hpp"
#include "src/config/app_config.hpp"
#include "src/menu/decode.hpp"

namespace {

using brelm::shell::headless::HeadlessBackend;

// The program started on the headless backend, made once for every benchmark here.
struct HeadlessProgram {
  HeadlessProgram() {
    auto made = std::make_unique<HeadlessBackend>();
    backend = made.get();
    app.emplace(
        *brelm::make_app_builder().build(brelm::config::build_context({}), std::move(made)));
    backend->signal_loop_ready();
  }
  HeadlessBackend* backend = nullptr;
  std::optional<brelm::shell::App> app;
};

HeadlessProgram& program() {
  static HeadlessProgram started;
  return started;
}

// The arguments as the bridge hands a page's over: read from their text.
brelm::shell::JsonArgs largest_arguments_read() {
  return *brelm::shell::JsonArgs::parse(brelm::bench::largest_set_menu_arguments().dump());
}

void SetMenuDecodeAndCheckLargest(benchmark::State& state) {
  const brelm::shell::Invoke call{
      .command = "set_menu",
      .args = largest_arguments_read(),
      .webview = brelm::shell::WebView(*program().app, "main"),
      .responder = brelm::shell::Responder([](bool, const nlohmann::json&) {})};
  for (auto _ : state) {
    auto arguments = brelm::decode_set_menu_args(call);
    const bool valid = arguments && brelm::validate_menu_groups(arguments->menus) &&
                       brelm::validate_dock_entries(arguments->dock);
    if (!valid) state.SkipWithError("the largest payload was refused");
    benchmark::DoNotOptimize(arguments);
  }
}
BENCHMARK(SetMenuDecodeAndCheckLargest)->Unit(benchmark::kMicrosecond);

void SetMenuHeadlessDispatchLargest(benchmark::State& state) {
  const brelm::shell::JsonArgs arguments = largest_arguments_read();
  const std::string page = brelm::config::build_context({}).config.build.frontend_dist->href();
  for (auto _ : state) {
    auto outcome = program().backend->invoke(
        brelm::shell::headless::PageCall{.command = "set_menu", .args = arguments, .page = page});
    const auto answer = outcome.answer();
    if (!answer || !answer->ok) state.SkipWithError("the largest payload was not accepted");
  }
}
BENCHMARK(SetMenuHeadlessDispatchLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
