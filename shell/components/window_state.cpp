#include "shell/components/window_state.hpp"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "shell/components/window_placement.hpp"
#include "shell/components/window_state_file.hpp"
#include "shell/core/core.hpp"

namespace brelm::shell {

namespace {

using detail::SavedWindow;
using Geometry = Backend::Geometry;

struct Position {
  int x = 0;
  int y = 0;
};

// The component's memory. Every callback runs on the main thread, so it needs no lock.
class WindowStateKeeper {
 public:
  explicit WindowStateKeeper(WindowStateOptions options) : options_(std::move(options)) {}

  // Starts afresh: a component added to two builders serves each application on its own.
  void load(const App& app) {
    *this = WindowStateKeeper(std::move(options_));
    auto folder = app.config_dir();
    if (!folder) {
      file_error_ = folder.error().message;
      return;
    }
    file_ = *folder / options_.file_name;
    if (auto saved = detail::read_window_state(*file_)) saved_ = std::move(*saved);
  }

  void restore(const Window& window) {
    auto core = window.app().core();
    if (!core) return;
    Backend& backend = core->backend();
    const std::string& label = window.label();
    windows_.insert(label);
    auto current = backend.geometry(label);
    if (!current) return;
    const auto saved = saved_.find(label);
    if (saved == saved_.end()) {
      remember_normal_position(label, *current);
      return;
    }
    // The monitors may have changed since the file was written, and the file may lie.
    const Geometry restored =
        detail::fit_to_work_areas(apply(saved->second, *current), backend.work_areas());
    (void)backend.set_geometry(label, restored);
    // A window restored maximized returns to its saved place when it is unmaximized: apply() put
    // that place, not the maximized one, into the geometry.
    normal_positions_[label] = Position{restored.x, restored.y};
  }

  void observe(const Window& window, const WindowEvent& event) {
    const bool changes_geometry = std::holds_alternative<WindowMoved>(event) ||
                                  std::holds_alternative<WindowResized>(event) ||
                                  std::holds_alternative<CloseRequest*>(event);
    if (!changes_geometry || !windows_.contains(window.label())) return;
    if (auto core = window.app().core()) take_snapshot(core->backend(), window.label());
  }

  void save(const App& app) {
    auto core = app.core();
    if (!core) return;
    Backend& backend = core->backend();
    for (const std::string& label : windows_) {
      if (backend.has_window(label)) take_snapshot(backend, label);
    }
    if (!file_) {
      fmt::print(stderr, "could not save the window state: {}\n", file_error_);
      return;
    }
    if (auto written = detail::write_window_state(*file_, saved_); !written) {
      fmt::print(stderr, "could not save the window state: {}\n", written.error().message);
    }
  }

 private:
  Geometry apply(const SavedWindow& saved, Geometry geometry) const {
    const StateFlags flags = options_.flags;
    if (has_flag(flags, StateFlags::Size) && saved.width > 0 && saved.height > 0) {
      geometry.width = saved.width;
      geometry.height = saved.height;
    }
    if (has_flag(flags, StateFlags::Position)) {
      geometry.x = saved.maximized ? saved.prev_x : saved.x;
      geometry.y = saved.maximized ? saved.prev_y : saved.y;
    }
    if (has_flag(flags, StateFlags::Maximized)) geometry.maximized = saved.maximized;
    // Restoring visibility shows a window that was open; it never hides one. A program quit while
    // its window was hidden must not start again with nothing on screen.
    if (has_flag(flags, StateFlags::Visible) && saved.visible) geometry.visible = true;
    if (has_flag(flags, StateFlags::Decorations)) geometry.decorated = saved.decorated;
    if (has_flag(flags, StateFlags::Fullscreen)) geometry.fullscreen = saved.fullscreen;
    return geometry;
  }

  void remember_normal_position(const std::string& label, const Geometry& geometry) {
    if (!geometry.maximized && !geometry.fullscreen) {
      normal_positions_[label] = Position{geometry.x, geometry.y};
    }
  }

  void take_snapshot(Backend& backend, const std::string& label) {
    auto geometry = backend.geometry(label);
    if (!geometry) return;
    remember_normal_position(label, *geometry);
    const auto normal = normal_positions_.find(label);
    const Position previous =
        normal != normal_positions_.end() ? normal->second : Position{geometry->x, geometry->y};
    saved_[label] = SavedWindow{.width = geometry->width,
                                .height = geometry->height,
                                .x = geometry->x,
                                .y = geometry->y,
                                .prev_x = previous.x,
                                .prev_y = previous.y,
                                .maximized = geometry->maximized,
                                .visible = geometry->visible,
                                .decorated = geometry->decorated,
                                .fullscreen = geometry->fullscreen};
  }

  WindowStateOptions options_;
  std::optional<std::filesystem::path> file_;
  std::string file_error_;
  detail::SavedWindows saved_;     // the file's entries, updated from this run's windows
  std::set<std::string> windows_;  // the windows of this run
  std::map<std::string, Position> normal_positions_;
};

}  // namespace

Component window_state_component(WindowStateOptions options) {
  auto keeper = std::make_shared<WindowStateKeeper>(std::move(options));
  return Component{
      .name = "window-state",
      .on_build = [keeper](const App& app) -> Result<void> {
        keeper->load(app);
        return {};
      },
      .on_window_created = [keeper](const Window& window) { keeper->restore(window); },
      .on_exit = [keeper](const App& app) { keeper->save(app); },
      .on_window_event = [keeper](const Window& window,
                                  const WindowEvent& event) { keeper->observe(window, event); }};
}

}  // namespace brelm::shell
