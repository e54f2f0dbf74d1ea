/*
 * Builds and installs the application menu bar and routes its item picks. Standard items without a
 * title get one from standard_title, some including the product name. install_menu hands a titled
 * copy to the backend, keeps the bar as given and returns the previous one. menu_event passes each
 * pick to the listeners. The App methods reach the core through ask_main or run_on_main and check
 * that it still exists.
 */
#include <fmt/format.h>

#include <utility>

#include "shell/core/ask_main.hpp"
#include "shell/core/core.hpp"

namespace brelm::shell {

std::string standard_title(PredefinedItem item, std::string_view app_name) {
  switch (item) {
    case PredefinedItem::About:
      return fmt::format("About {}", app_name);
    case PredefinedItem::Services:
      return "Services";
    case PredefinedItem::Hide:
      return fmt::format("Hide {}", app_name);
    case PredefinedItem::HideOthers:
      return "Hide Others";
    case PredefinedItem::ShowAll:
      return "Show All";
    case PredefinedItem::Undo:
      return "Undo";
    case PredefinedItem::Redo:
      return "Redo";
    case PredefinedItem::Cut:
      return "Cut";
    case PredefinedItem::Copy:
      return "Copy";
    case PredefinedItem::Paste:
      return "Paste";
    case PredefinedItem::SelectAll:
      return "Select All";
    case PredefinedItem::Minimize:
      return "Minimize";
    case PredefinedItem::Maximize:
      return "Zoom";
    case PredefinedItem::Fullscreen:
      return "Toggle Full Screen";
    case PredefinedItem::BringAllToFront:
      return "Bring All to Front";
    case PredefinedItem::CloseWindow:
      return "Close Window";
  }
  // Reached only for a value outside the listed enumerators; the title is then empty.
  return {};
}

namespace {

// Backends show titles as given, so the standard ones are filled in once, here.
MenuBar with_standard_titles(MenuBar bar, std::string_view app_name) {
  for (Submenu& menu : bar.menus) {
    for (MenuEntry& entry : menu.items) {
      auto* predefined = std::get_if<PredefinedMenuItem>(&entry);
      // A title the program set is kept; only missing ones are filled in.
      if (predefined != nullptr && !predefined->title) {
        predefined->title = standard_title(predefined->item, app_name);
      }
    }
  }
  return bar;
}

}  // namespace

namespace detail {

Result<std::optional<MenuBar>> Core::install_menu(MenuBar bar) {
  // The backend gets a titled copy. menu_bar_ keeps the program's bar with its titles still unset.
  if (auto installed = backend_->set_menu(with_standard_titles(bar, context_->config.product_name));
      !installed) {
    // On failure menu_bar_ is left unchanged.
    return std::unexpected(installed.error());
  }
  // Answers the previously installed bar, empty the first time.
  return std::exchange(menu_bar_, std::move(bar));
}

void Core::add_menu_listener(MenuEventListener listener) {
  menu_listeners_.push_back(std::move(listener));
}

void Core::menu_event(const std::string& id) {
  const App handle = app();
  const MenuEvent event{.id = id};
  // By position and from a copy: a listener may add another, which then hears the next pick.
  for (std::size_t i = 0, count = menu_listeners_.size(); i < count; ++i) {
    // The copy matters because a listener that adds another may make push_back reallocate
    // menu_listeners_ while it runs.
    const MenuEventListener listener = menu_listeners_[i];
    listener(handle, event);
  }
}

}  // namespace detail

Result<std::optional<MenuBar>> App::set_menu(MenuBar bar) const {
  return detail::ask_main<std::optional<MenuBar>>(
      *this,
      [core = core_, bar = std::move(bar)](Backend&) mutable -> Result<std::optional<MenuBar>> {
        // The lambda holds only a weak reference, checked when it runs, since the core may end
        // between posting and running.
        auto owner = core.lock();
        if (!owner) return fail(std::string(detail::kApplicationEnded));
        return owner->install_menu(std::move(bar));
      });
}

void App::on_menu_event(MenuEventListener listener) const {
  (void)run_on_main([core = core_, listener = std::move(listener)] {
    if (auto owner = core.lock()) owner->add_menu_listener(listener);
  });
}

void App::dock_menu_changed() const {
  // Not routed through the main thread; the backend is called directly from the calling thread.
  if (auto core = core_.lock()) core->backend().dock_menu_changed();
}

}  // namespace brelm::shell
