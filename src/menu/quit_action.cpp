#include "src/menu/quit_action.hpp"

#include "embedded/quit_script.hpp"
#include "src/config/app_config.hpp"
#include "src/navigation/last_page.hpp"
#include "src/process/home.hpp"

namespace brelm {

std::atomic<std::uint64_t> LAST_QUIT_MS{0};

std::string_view QUIT_SCRIPT() {
  return embedded::quit_script;
}

std::uint64_t milliseconds_since_epoch(const std::timespec& reading) {
  if (reading.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(reading.tv_sec) * 1000 +
         static_cast<std::uint64_t>(reading.tv_nsec) / 1'000'000;
}

void request_quit(const shell::App& app, std::uint64_t now_ms) {
  // Also when the page is about to be asked and may say no.
  save_last_page(app);
  const std::uint64_t previous = LAST_QUIT_MS.exchange(now_ms);
  // A clock that went back counts as no time at all, so that Quit still quits.
  const std::uint64_t since_previous = now_ms >= previous ? now_ms - previous : 0;

  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  if (!window) return app.exit(0);
  const auto address = window->webview().url();
  if (!address) return app.exit(0);
  // The offline screen and other sites cannot answer the question: they are left at once.
  const url::Url* home_address = home();
  if (since_previous < QUIT_REPEAT_MS || home_address == nullptr ||
      address->origin() != home_address->origin()) {
    return app.exit(0);
  }
  (void)window->show();
  (void)window->set_focus();
  if (!window->webview().eval(std::string(QUIT_SCRIPT()))) app.exit(0);
}

}  // namespace brelm
