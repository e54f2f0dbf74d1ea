/*
 * Assembles a window's spec from its config and the program's hooks, then creates the window on
 * the main thread. The setters fill spec_, and download and page-load hooks are wrapped so they
 * receive a WebView for the window's label. build works on a copy: it adds the invoke key, the
 * shell's drag-region script and default hooks. It then asks the backend to create the window and
 * tells each component.
 */
#include <string>
#include <utility>

#include "embedded/kDragRegionScript.hpp"
#include "shell/app.hpp"
#include "shell/core/core.hpp"
#include "shell/core/invoke_key.hpp"

namespace brelm::shell {

namespace {

// What a window does where the program set no hook of its own.
void fill_default_hooks(WindowSpec& spec) {
  // Defaults allow every navigation and download, deny every new-window request and ignore page
  // loads.
  if (!spec.on_navigation) spec.on_navigation = [](const url::Url&) { return true; };
  if (!spec.on_new_window) {
    spec.on_new_window = [](const url::Url&) { return NewWindowResponse::Deny; };
  }
  if (!spec.on_download) spec.on_download = [](DownloadEvent&) { return true; };
  if (!spec.on_page_load) spec.on_page_load = [](const PageLoadEvent&) {};
}

}  // namespace

Result<WindowBuilder> WindowBuilder::from_config(const App& app, WindowConfig config) {
  // The label is the only check made here.
  if (config.label.empty()) return fail("a window needs a label");
  return WindowBuilder(app, std::move(config));
}

WindowBuilder& WindowBuilder::add_init_script(std::string script) {
  spec_.init_scripts.push_back(std::move(script));
  return *this;
}

WindowBuilder& WindowBuilder::on_navigation(NavigationHook hook) {
  spec_.on_navigation = std::move(hook);
  return *this;
}

WindowBuilder& WindowBuilder::on_new_window(NewWindowHook hook) {
  spec_.on_new_window = std::move(hook);
  return *this;
}

// The window keeps these hooks, so they hold non-owning handles.
WindowBuilder& WindowBuilder::on_download(DownloadHook hook) {
  spec_.on_download = [webview = WebView(app_.non_owning(), spec_.config.label),
                       hook = std::move(hook)](DownloadEvent& event) {
    return hook(webview, event);
  };
  return *this;
}

WindowBuilder& WindowBuilder::on_page_load(PageLoadHook hook) {
  spec_.on_page_load = [webview = WebView(app_.non_owning(), spec_.config.label),
                        hook = std::move(hook)](const PageLoadEvent& event) {
    hook(webview, event);
  };
  return *this;
}

Result<Window> WindowBuilder::build() {
  // A copy, so a second build does not insert the shell's script into spec_ twice.
  WindowSpec spec = spec_;
  spec.invoke_key = detail::invoke_key();
  // The shell's own scripts run before the program's, which may then build on or replace them.
  spec.init_scripts.insert(spec.init_scripts.begin(), std::string(embedded::kDragRegionScript));
  fill_default_hooks(spec);

  const Window window(app_, spec.config.label);
  // Capturing by reference relies on ask_main waiting for the answer before build returns.
  auto created = detail::ask_main<void>(app_, [&](Backend& backend) -> Result<void> {
    if (auto made = backend.create_window(spec, app_.context().default_window_icon); !made) {
      return made;
    }
    // Components hear of the window only after the backend has created it, and not at all once the
    // application has ended.
    if (auto core = app_.core()) {
      for (const Component& component : core->components()) {
        if (component.on_window_created) component.on_window_created(window);
      }
    }
    return {};
  });
  // A creation failure reaches no component.
  if (!created) return std::unexpected(created.error());
  return window;
}

}  // namespace brelm::shell
