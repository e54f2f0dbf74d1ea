#include "src/config/main_window.hpp"

#include <string>

#include "src/config/app_config.hpp"

namespace brelm::config {

shell::WindowConfig main_window_config() {
  return shell::WindowConfig{
      .label = std::string(MAIN_WINDOW_LABEL),
      // Setup creates the window itself once it knows the start page.
      .create = false,
      .title = std::string(PRODUCT_NAME),
      .width = 1440,
      .height = 900,
      .min_width = 1024,
      .min_height = 680,
      .center = true,
      .drag_drop_enabled = false,
      .title_bar_style = shell::TitleBarStyle::Overlay,
      .hidden_title = true,
      .traffic_light_position = shell::LogicalPosition{.x = 24, .y = 24},
  };
}

}  // namespace brelm::config
