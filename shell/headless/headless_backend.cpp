/*
 * Implements the screenless backend: each window operation looks its label up in an ordered map of
 * WindowRecords, may first consult the failure table a test fills with set_failure, and then only
 * edits that record, so a test can read back what the program asked for. Work posted from any
 * thread goes into a mutex-guarded deque paired with a condition variable. run() drains it,
 * blocking until an exit request is seen, while run_pending, wait_for_posted and run_until let a
 * test step the queue itself. Removing a window records its label and reports WindowDestroyed to
 * the attached host, if there is one.
 */
#include "shell/headless/headless_backend.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

namespace brelm::shell::headless {

namespace {

url::Url start_address(const WindowConfig& config) {
  if (const auto* address = std::get_if<url::Url>(&config.url)) return *address;
  const auto& page = std::get<AppPage>(config.url);
  auto address = url::Url::parse(fmt::format("{}://{}/{}", kAppScheme, kAppHost, page.path));
  if (address) return *std::move(address);
  return *url::Url::parse(fmt::format("{}://{}/", kAppScheme, kAppHost));
}

// Size and position are rounded to the nearest integer with lround, so 799.5 becomes 800. Without
// a configured position, x and y keep Geometry's defaults.
Backend::Geometry initial_geometry(const WindowConfig& config) {
  Backend::Geometry geometry;
  geometry.width = static_cast<int>(std::lround(config.width));
  geometry.height = static_cast<int>(std::lround(config.height));
  if (config.position) {
    geometry.x = static_cast<int>(std::lround(config.position->x));
    geometry.y = static_cast<int>(std::lround(config.position->y));
  }
  geometry.maximized = config.maximized;
  geometry.visible = config.visible;
  geometry.decorated = config.decorations;
  geometry.fullscreen = config.fullscreen;
  return geometry;
}

}  // namespace

// The constructing thread becomes the main thread that is_main_thread compares against.
HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : options_(std::move(options)), main_thread_(std::this_thread::get_id()) {}

HeadlessBackend::~HeadlessBackend() = default;

// The host is not owned. Until attach runs, every host notification in this backend is skipped by
// its null check.
void HeadlessBackend::attach(BackendHost& host) {
  host_ = &host;
}

bool HeadlessBackend::is_main_thread() const {
  return std::this_thread::get_id() == main_thread_;
}

// The notify comes after the lock is released, and it wakes run(), wait_for_posted and run_until
// alike.
void HeadlessBackend::post_to_main(std::function<void()> work) {
  {
    const std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(work));
  }
  posted_.notify_all();
}

// Only one item is popped under the lock, so the caller runs it unlocked. Work that posts more
// work would deadlock if it ran while the lock was held.
std::optional<std::function<void()>> HeadlessBackend::take_posted() {
  const std::lock_guard lock(queue_mutex_);
  if (queue_.empty()) return std::nullopt;
  auto work = std::move(queue_.front());
  queue_.pop_front();
  return work;
}

// The flag is reset so the same backend can run again. The host hears loop_ready before the first
// wait, so setup can post work. The flag is checked only between items, and request_exit does not
// notify, so an exit is seen after the item that asked for it, or after the next post if it was
// requested from elsewhere.
void HeadlessBackend::run() {
  exit_requested_ = false;
  signal_loop_ready();
  while (!exit_requested_) {
    std::function<void()> work;
    {
      std::unique_lock lock(queue_mutex_);
      posted_.wait(lock, [this] { return !queue_.empty(); });
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // The work runs outside the lock so it can post more work.
    work();
  }
}

void HeadlessBackend::signal_loop_ready() {
  if (host_) host_->loop_ready();
}

// take_posted is called again after each item, so work posted by the work being run also runs in
// this call and counts toward the total.
std::size_t HeadlessBackend::run_pending() {
  std::size_t ran = 0;
  while (auto work = take_posted()) {
    (*work)();
    ++ran;
  }
  return ran;
}

// Nothing is consumed. The result is true if the queue is non-empty on return, and false if the
// time ran out.
bool HeadlessBackend::wait_for_posted(std::chrono::milliseconds timeout) {
  std::unique_lock lock(queue_mutex_);
  return posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

bool HeadlessBackend::run_until(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  // `done` usually turns true on a worker after the last work it posted, with nothing posted to
  // wake this thread, so it is looked at again every few milliseconds as well.
  constexpr auto kRecheck = std::chrono::milliseconds(2);
  // done is checked after each drain and before the deadline, so a zero timeout still drains once
  // and returns true if done already holds. Each wait lasts at most kRecheck, so a done set
  // without a post is seen within about 2 ms.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    run_pending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(queue_mutex_);
    posted_.wait_for(lock, kRecheck, [this] { return !queue_.empty(); });
  }
}

void HeadlessBackend::request_exit() {
  exit_requested_ = true;
}

// The count goes up before the failure check, so a failed relaunch counts too. started is called
// at once, with the injected failure or success.
void HeadlessBackend::relaunch(std::function<void(Result<void>)> started) {
  ++relaunches_;
  started(check(Operation::Relaunch));
}

// A second failure for the same operation replaces the first message.
void HeadlessBackend::set_failure(Operation operation, std::string message) {
  failures_[operation] = std::move(message);
}

void HeadlessBackend::clear_failure(Operation operation) {
  failures_.erase(operation);
}

// A hook that has not run yet is replaced, not chained.
void HeadlessBackend::after_next_menu_install(std::function<void()> hook) {
  after_menu_install_ = std::move(hook);
}

Result<void> HeadlessBackend::check(Operation operation) const {
  if (const auto failure = failures_.find(operation); failure != failures_.end()) {
    return shell::fail(failure->second);
  }
  return {};
}

// Unlike window(), an unknown label yields an error that names the label.
Result<WindowRecord*> HeadlessBackend::find(const std::string& label) {
  const auto window = windows_.find(label);
  if (window == windows_.end()) return shell::fail(fmt::format("no window labelled `{}`", label));
  return &window->second;
}

Result<const WindowRecord*> HeadlessBackend::find(const std::string& label) const {
  const auto window = windows_.find(label);
  if (window == windows_.end()) return shell::fail(fmt::format("no window labelled `{}`", label));
  return &window->second;
}

const WindowRecord* HeadlessBackend::window(const std::string& label) const {
  const auto window = windows_.find(label);
  return window == windows_.end() ? nullptr : &window->second;
}

// The labels come back sorted, because the map is ordered.
std::vector<std::string> HeadlessBackend::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& entry : windows_) labels.push_back(entry.first);
  return labels;
}

// An injected failure is reported before a duplicate label is. A new window starts focused only if
// the config asks for focus and visibility, with zoom at 1.0 and every counter at zero.
Result<void> HeadlessBackend::create_window(const WindowSpec& spec, const Image& icon) {
  if (auto ok = check(Operation::CreateWindow); !ok) return ok;
  if (windows_.contains(spec.config.label)) {
    return shell::fail(fmt::format("a window labelled `{}` already exists", spec.config.label));
  }
  windows_.emplace(spec.config.label,
                   WindowRecord{.spec = spec,
                                .icon = icon,
                                .geometry = initial_geometry(spec.config),
                                .focused = spec.config.focus && spec.config.visible,
                                .minimized = false,
                                .address = start_address(spec.config),
                                .evaluated_scripts = {},
                                .navigations = {},
                                .reloads = 0,
                                .zoom = 1.0,
                                .zoom_requests = {},
                                .prints = 0,
                                .drags = 0});
  return {};
}

bool HeadlessBackend::has_window(const std::string& label) const {
  return windows_.contains(label);
}

// An unknown label is a silent no-op: nothing is recorded and no event is sent. The record is
// erased before the host hears WindowDestroyed, so has_window is already false for any listener.
void HeadlessBackend::destroy_window(const std::string& label) {
  if (windows_.erase(label) == 0) return;
  closed_.push_back(label);
  if (host_) host_->window_event(label, WindowDestroyed{});
}

// Only an unknown label makes this fail. Closing has no Operation, so a test cannot inject a
// failure here.
Result<void> HeadlessBackend::close_window(const std::string& label) {
  if (auto record = find(label); !record) return std::unexpected(record.error());
  destroy_window(label);
  return {};
}

// The failure check comes before the lookup, so an injected failure wins even for an unknown
// label. Passing nullopt makes the change impossible to fail except through a missing window.
Result<void> HeadlessBackend::change_window(const std::string& label,
                                            std::optional<Operation> operation,
                                            const std::function<void(WindowRecord&)>& change) {
  if (operation) {
    if (auto allowed = check(*operation); !allowed) return allowed;
  }
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  change(**record);
  return {};
}

Result<void> HeadlessBackend::show(const std::string& label) {
  return change_window(label, Operation::Show, [](WindowRecord& w) { w.geometry.visible = true; });
}

// Hiding a window also takes its focus away.
Result<void> HeadlessBackend::hide(const std::string& label) {
  return change_window(label, Operation::Hide, [](WindowRecord& w) {
    w.geometry.visible = false;
    w.focused = false;
  });
}

// Every window is unfocused before the target is focused, so at most one record is focused at a
// time.
Result<void> HeadlessBackend::set_focus(const std::string& label) {
  if (auto allowed = check(Operation::SetFocus); !allowed) return allowed;
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  for (auto& entry : windows_) entry.second.focused = false;
  (*record)->focused = true;
  return {};
}

Result<void> HeadlessBackend::unminimize(const std::string& label) {
  return change_window(label, std::nullopt, [](WindowRecord& w) { w.minimized = false; });
}

Result<void> HeadlessBackend::set_fullscreen(const std::string& label, bool fullscreen) {
  return change_window(label, Operation::SetFullscreen,
                       [fullscreen](WindowRecord& w) { w.geometry.fullscreen = fullscreen; });
}

Result<bool> HeadlessBackend::is_fullscreen(const std::string& label) const {
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  return (*record)->geometry.fullscreen;
}

Result<bool> HeadlessBackend::is_visible(const std::string& label) const {
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  return (*record)->geometry.visible;
}

// Each call flips the flag: two calls leave the window as it was.
Result<void> HeadlessBackend::toggle_maximize(const std::string& label) {
  return change_window(label, std::nullopt,
                       [](WindowRecord& w) { w.geometry.maximized = !w.geometry.maximized; });
}

Result<void> HeadlessBackend::start_dragging(const std::string& label) {
  return change_window(label, std::nullopt, [](WindowRecord& w) { ++w.drags; });
}

Result<void> HeadlessBackend::set_badge_count(std::optional<std::int64_t> count) {
  if (auto allowed = check(Operation::SetBadge); !allowed) return allowed;
  badge_ = count;
  return {};
}

// The hook is taken out with exchange before it runs, so it runs once. A set_menu call made from
// inside the hook finds no hook and does not recurse.
Result<void> HeadlessBackend::set_menu(const MenuBar& bar) {
  if (auto allowed = check(Operation::SetMenu); !allowed) return allowed;
  menu_bar_ = bar;
  if (auto hook = std::exchange(after_menu_install_, nullptr)) hook();
  return {};
}

// The script is only recorded and never executed.
Result<void> HeadlessBackend::eval(const std::string& label, const std::string& script) {
  return change_window(label, Operation::Eval,
                       [&](WindowRecord& w) { w.evaluated_scripts.push_back(script); });
}

// The target is appended to the history and also becomes the current address that current_url
// gives.
Result<void> HeadlessBackend::navigate(const std::string& label, const url::Url& address) {
  return change_window(label, Operation::Navigate, [&](WindowRecord& w) {
    w.navigations.push_back(address);
    w.address = address;
  });
}

Result<void> HeadlessBackend::reload(const std::string& label) {
  return change_window(label, Operation::Reload, [](WindowRecord& w) { ++w.reloads; });
}

// The factor is stored unchecked, both as the current zoom and in the request history.
Result<void> HeadlessBackend::set_zoom(const std::string& label, double factor) {
  return change_window(label, Operation::SetZoom, [factor](WindowRecord& w) {
    w.zoom = factor;
    w.zoom_requests.push_back(factor);
  });
}

Result<void> HeadlessBackend::print(const std::string& label) {
  return change_window(label, Operation::Print, [](WindowRecord& w) { ++w.prints; });
}

Result<url::Url> HeadlessBackend::current_url(const std::string& label) const {
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  return (*record)->address;
}

Result<Backend::Geometry> HeadlessBackend::geometry(const std::string& label) const {
  auto record = find(label);
  if (!record) return std::unexpected(record.error());
  return (*record)->geometry;
}

// The whole geometry is replaced, including the visible, maximized and fullscreen flags.
Result<void> HeadlessBackend::set_geometry(const std::string& label, const Geometry& geometry) {
  return change_window(label, std::nullopt, [&](WindowRecord& w) { w.geometry = geometry; });
}

// The address is recorded as text and is not parsed.
Result<void> HeadlessBackend::open_with_default_handler(const std::string& address) {
  if (auto allowed = check(Operation::OpenWithDefaultHandler); !allowed) return allowed;
  opened_.push_back(address);
  return {};
}

}  // namespace brelm::shell::headless
