// The test's side of the headless backend: the page, the user and the system acting on the program.
#include <fmt/format.h>

#include <cstdlib>
#include <expected>
#include <utility>

#include "shell/headless/headless_backend.hpp"

namespace brelm::shell::headless {

namespace {

url::Url parse_page(const std::string& text) {
  auto address = url::Url::parse(text);
  if (!address) {
    // A test that names an address the parser refuses is itself wrong.
    fmt::print(stderr, "headless page call: cannot parse the page address `{}`\n", text);
    // The process is ended rather than the call being made with some substitute address.
    std::abort();
  }
  return *std::move(address);
}

}  // namespace

// Unset fields take their defaults here: the page is the window's current address, or about:blank
// when no window has that label. The key is the window's invoke key, or empty for an unknown
// window. The webview label is the window label. A set unsendable replaces the arguments with that
// error. Without an attached host, no call reaches the program.
CallOutcome HeadlessBackend::invoke(PageCall call) {
  CallOutcome outcome;
  const WindowRecord* record = window(call.window);
  const std::string page_text =
      call.page ? *call.page : (record ? record->address.href() : std::string("about:blank"));
  std::string key = call.key ? *call.key : (record ? record->spec.invoke_key : std::string());
  std::expected<Payload, std::string> args = std::move(call.args);
  if (call.unsendable) args = std::unexpected(*call.unsendable);
  RawInvoke raw{.window_label = call.window,
                .webview_label = call.webview ? *call.webview : call.window,
                .page = parse_page(page_text),
                .from_top_frame = call.from_top_frame,
                .command = std::move(call.command),
                .key = std::move(key),
                .args = std::move(args),
                .responder = Responder(outcome.answer_function())};
  if (host_) host_->page_call(std::move(raw));
  return outcome;
}

// The address changes only if the window exists, but both phases are still fired, Started then
// Finished, synchronously in that order.
void HeadlessBackend::load_page(const std::string& label, const url::Url& address) {
  if (auto record = find(label)) (*record)->address = address;
  fire_page_load(label, PageLoadEvent{.phase = PageLoadPhase::Started, .url = address});
  fire_page_load(label, PageLoadEvent{.phase = PageLoadPhase::Finished, .url = address});
}

void HeadlessBackend::fire_page_load(const std::string& label, const PageLoadEvent& event) {
  // For an unknown label, no hook is called.
  if (const WindowRecord* record = window(label)) record->spec.on_page_load(event);
}

bool HeadlessBackend::ask_navigation(const std::string& label, const url::Url& address) const {
  const WindowRecord* record = window(label);
  // An unknown window refuses navigation and downloads, and new windows are denied.
  return record && record->spec.on_navigation(address);
}

NewWindowResponse HeadlessBackend::ask_new_window(const std::string& label,
                                                  const url::Url& address) const {
  const WindowRecord* record = window(label);
  return record ? record->spec.on_new_window(address) : NewWindowResponse::Deny;
}

bool HeadlessBackend::ask_download(const std::string& label, DownloadEvent& event) const {
  const WindowRecord* record = window(label);
  return record && record->spec.on_download(event);
}

void HeadlessBackend::fire_window_event(const std::string& label, const WindowEvent& event) {
  if (host_) host_->window_event(label, event);
}

// Listeners get a pointer to the request and may prevent it. Otherwise the window is removed,
// which reports WindowDestroyed. With no host nothing can prevent it, and for an unknown label the
// removal does nothing.
CloseRequest HeadlessBackend::request_close(const std::string& label) {
  CloseRequest request;
  fire_window_event(label, &request);
  if (!request.prevented()) destroy_window(label);
  return request;
}

void HeadlessBackend::user_resize(const std::string& label, int width, int height) {
  // The record is updated before the event fires, so listeners that read the geometry see the new
  // size. The event fires even for an unknown label.
  if (auto record = find(label)) {
    (*record)->geometry.width = width;
    (*record)->geometry.height = height;
  }
  fire_window_event(label, WindowResized{.width = width, .height = height});
}

void HeadlessBackend::user_move(const std::string& label, int x, int y) {
  if (auto record = find(label)) {
    (*record)->geometry.x = x;
    (*record)->geometry.y = y;
  }
  fire_window_event(label, WindowMoved{.x = x, .y = y});
}

void HeadlessBackend::fire_run_event(const RunEvent& event) {
  if (host_) host_->run_event(event);
}

// has_visible_windows is true if at least one window is visible, hidden or not minimized alike.
void HeadlessBackend::reopen() {
  bool any_visible = false;
  for (const auto& entry : windows_) any_visible = any_visible || entry.second.geometry.visible;
  fire_run_event(RunReopen{.has_visible_windows = any_visible});
}

void HeadlessBackend::open_urls(std::vector<url::Url> urls) {
  fire_run_event(RunOpened{.urls = std::move(urls)});
}

namespace {

// Submenus are searched in order, and only their direct entries that are MenuItems are examined.
// The first enabled match is returned, so a disabled item is never picked even if its id or
// shortcut matches.
const MenuItem* find_menu_item(const std::optional<MenuBar>& bar,
                               const std::function<bool(const MenuItem&)>& wanted) {
  if (!bar) return nullptr;
  for (const Submenu& menu : bar->menus) {
    for (const MenuEntry& entry : menu.items) {
      const auto* item = std::get_if<MenuItem>(&entry);
      if (item != nullptr && item->enabled && wanted(*item)) return item;
    }
  }
  return nullptr;
}

}  // namespace

bool HeadlessBackend::click_menu_item(const std::string& id) {
  const MenuItem* item =
      find_menu_item(menu_bar_, [&](const MenuItem& candidate) { return candidate.id == id; });
  // No installed bar, no match, or only disabled matches all give false, and no menu event is
  // sent.
  if (item == nullptr) return false;
  // A copy: the listener may install another bar, which frees this one.
  const std::string picked = item->id;
  if (host_) host_->menu_event(picked);
  return true;
}

bool HeadlessBackend::press_shortcut(const Accelerator& keys) {
  const MenuItem* item = find_menu_item(
      menu_bar_, [&](const MenuItem& candidate) { return candidate.accelerator == keys; });
  if (item == nullptr) return false;
  // A copy: the listener may install another bar, which frees this one.
  const std::string picked = item->id;
  if (host_) host_->menu_event(picked);
  return true;
}

// Both Dock actions go straight to the appkit helpers, not to the backend's own state.
objc::id HeadlessBackend::ask_dock_menu() const {
  return appkit::ask_delegate_for_dock_menu();
}

bool HeadlessBackend::pick_dock_item(objc::id item) {
  return appkit::perform_item_action(item);
}

}  // namespace brelm::shell::headless
