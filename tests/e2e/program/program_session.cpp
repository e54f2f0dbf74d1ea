/*
 * Test helpers that reach the running program through the session bus and the X display.
 * program_on_the_bus() polls the bus daemon until the application id has an owner and returns its
 * unique name and process id; press_control_key() finds a mapped window of a process and sends it
 * a Control chord through XTest. LauncherDock subscribes to launcher-entry Update signals from
 * every sender and appends each one to updates_ when the GLib main context dispatches it;
 * wait_for_update() and wait_for_quicklist() scan that list, and a quicklist found there is read
 * and clicked through its dbusmenu interface. start_as_dock() can claim the dock's bus name, which
 * the destructor releases.
 */
#include "tests/e2e/program/program_session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "shell/gtk/glib_memory.hpp"
#include "tests/support/glib_wait.hpp"

namespace brelm::testing {

namespace {

using shell::gtk::GErrorPtr;
using shell::gtk::GObjectPtr;

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr const char* kEntryInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kDockName = "com.canonical.Unity";

// Replies, '@' values and child values are new references, so they are handed to VariantPtr to be
// released.
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

// Returns null when the call fails, after printing the method, object and error, so every caller
// tests the result; each call waits up to 10 seconds.
VariantPtr call(GDBusConnection* bus, const std::string& owner, const char* path,
                const char* interface, const char* method, GVariant* parameters) {
  GErrorPtr error;
  VariantPtr reply(g_dbus_connection_call_sync(bus, owner.c_str(), path, interface, method,
                                               parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000,
                                               nullptr, error.out()));
  if (!reply) {
    std::fprintf(stderr, "%s on %s%s failed: %s\n", method, owner.c_str(), path,
                 error.message().c_str());
  }
  return reply;
}

// An Update signal's or a Query answer's (s app_uri, a{sv} properties).
LauncherDock::Entry entry_from(const std::string& owner, const std::string& path,
                               GVariant* update) {
  const gchar* app_uri = nullptr;
  GVariant* properties = nullptr;
  // '&s' borrows the string from `update`, so it is copied into the entry below; '@a{sv}' returns
  // a new reference, owned by owned_properties.
  g_variant_get(update, "(&s@a{sv})", &app_uri, &properties);
  const VariantPtr owned_properties(properties);
  LauncherDock::Entry entry{.owner = owner,
                            .path = path,
                            .app_uri = app_uri,
                            .count = {},
                            .count_visible = {},
                            .quicklist = {}};
  gint64 count = 0;
  // Each property is optional: an Update carrying only count 3 gives count 3 and leaves
  // count_visible and quicklist empty.
  if (g_variant_lookup(properties, "count", "x", &count)) entry.count = count;
  gboolean visible = FALSE;
  if (g_variant_lookup(properties, "count-visible", "b", &visible)) entry.count_visible = visible;
  const gchar* quicklist = nullptr;
  if (g_variant_lookup(properties, "quicklist", "&s", &quicklist)) entry.quicklist = quicklist;
  return entry;
}

std::optional<pid_t> window_pid(Display* display, Window window) {
  // With only_if_exists True this gives None when no client has made the atom, and then no window
  // can carry it.
  const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
  if (wm_pid == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  // One 32-bit item is asked for; Xlib hands format-32 data back as an array of long, hence the
  // unsigned long read.
  if (XGetWindowProperty(display, window, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// Other clients of the display (the other tests running beside this one) make and destroy windows
// all the time; holding the server keeps the tree still while it is walked, and keeps a focus
// given to the program's window from being taken before the keys reach it.
class ServerGrab {
 public:
  explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;
  ~ServerGrab() {
    XUngrabServer(display_);
    XFlush(display_);
  }

 private:
  Display* display_;
};

// The first mapped window of `pid` in the tree under `parent`.
std::optional<Window> mapped_window_of(Display* display, Window parent, pid_t pid) {
  Window root = 0;
  Window parent_of_parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // XQueryTree gives 0 when it fails, for example on a window already destroyed.
  if (XQueryTree(display, parent, &root, &parent_of_parent, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  // Depth first: each child is checked itself and, when it does not match, its subtree is
  // searched, so a window below a frame that carries no matching pid is still found; the loop
  // stops at the first match.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && window_pid(display, children[i]) == pid) {
      found = children[i];
    } else {
      found = mapped_window_of(display, children[i], pid);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

std::optional<ProgramOnTheBus> program_on_the_bus(GDBusConnection* bus,
                                                  const std::string& application_id,
                                                  std::chrono::seconds deadline) {
  // Null when the name has no owner yet or the call fails; G_VARIANT_TYPE also makes the call fail
  // on an answer of another type.
  const auto ask = [&](const char* method, const char* answer_type) {
    return VariantPtr(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        g_variant_new("(s)", application_id.c_str()), G_VARIANT_TYPE(answer_type),
        G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, nullptr));
  };
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < give_up_at) {
    const VariantPtr owner = ask("GetNameOwner", "(s)");
    const VariantPtr pid = ask("GetConnectionUnixProcessID", "(u)");
    // Both answers are needed; until the program owns the name, the loop sleeps and asks again.
    if (owner && pid) {
      const gchar* unique_name = nullptr;
      guint32 process = 0;
      g_variant_get(owner.get(), "(&s)", &unique_name);
      g_variant_get(pid.get(), "(u)", &process);
      return ProgramOnTheBus{.unique_name = unique_name, .pid = static_cast<pid_t>(process)};
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::nullopt;
}

bool press_control_key(pid_t pid, const char* key, std::chrono::seconds deadline) {
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return false;
  // `key` is a keysym name, turned into the keycode the fake events need.
  const KeyCode control = XKeysymToKeycode(display.get(), XStringToKeysym("Control_L"));
  const KeyCode pressed = XKeysymToKeycode(display.get(), XStringToKeysym(key));
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  while (true) {
    {
      // The grab lasts only for this try, so other clients run while the loop sleeps.
      const ServerGrab grab(display.get());
      if (const auto window =
              mapped_window_of(display.get(), DefaultRootWindow(display.get()), pid)) {
        // Focus first, then Control down, key down, key up, Control up, so the program sees one
        // Control chord; XSync has the server take the events before the grab ends.
        XSetInputFocus(display.get(), *window, RevertToPointerRoot, CurrentTime);
        XTestFakeKeyEvent(display.get(), control, True, CurrentTime);
        XTestFakeKeyEvent(display.get(), pressed, True, CurrentTime);
        XTestFakeKeyEvent(display.get(), pressed, False, CurrentTime);
        XTestFakeKeyEvent(display.get(), control, False, CurrentTime);
        XSync(display.get(), False);
        return true;
      }
    }
    // The deadline is checked only after a try, so even a zero deadline tries once.
    if (std::chrono::steady_clock::now() >= give_up_at) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// When the bus cannot be reached bus_ is null, no subscription is made and subscription_ stays 0.
LauncherDock::LauncherDock()
    : bus_(GObjectPtr<GDBusConnection>::adopt(
          g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
  if (!bus_) return;
  // Null sender and path mean Update signals from every launcher entry on the bus are heard.
  subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), nullptr, kEntryInterface, "Update",
                                                     nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                     on_update, this, nullptr);
}

// The subscription holds this object as its user data, so it is removed when the object goes.
LauncherDock::~LauncherDock() {
  end_as_dock();
  if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void LauncherDock::on_update(GDBusConnection* /*bus*/, const gchar* sender, const gchar* path,
                             const gchar* /*interface*/, const gchar* /*signal*/,
                             GVariant* parameters, gpointer self) {
  // The handler is called on the GLib main context, where the waits also read updates_.
  auto& updates = static_cast<LauncherDock*>(self)->updates_;
  updates.push_back(entry_from(sender, path, parameters));
}

// `heard` is the index to start scanning from, so updates heard before a caller's action can be
// skipped; the first match is returned as a copy.
std::optional<LauncherDock::Entry> LauncherDock::wait_for_update(
    std::size_t heard, const std::function<bool(const Entry&)>& wanted,
    std::chrono::seconds deadline) {
  std::optional<Entry> found;
  iterate_until(
      [&] {
        // The scan resumes where the previous pass stopped, so each update is checked once per
        // wait.
        for (; heard < updates_.size() && !found; ++heard) {
          if (wanted(updates_[heard])) found = updates_[heard];
        }
        return found.has_value();
      },
      deadline);
  return found;
}

std::optional<LauncherDock::Entry> LauncherDock::query(const std::string& owner,
                                                       const std::string& path) {
  const VariantPtr answer =
      call(bus(), owner, path.c_str(), kEntryInterface, "Query", g_variant_new("()"));
  if (!answer) return std::nullopt;
  return entry_from(owner, path, answer.get());
}

bool LauncherDock::start_as_dock() {
  // The D-Bus RequestName flag that fails at once instead of queueing, and the reply meaning this
  // connection became the primary owner.
  constexpr guint32 kDoNotQueue = 4;
  constexpr guint32 kPrimaryOwner = 1;
  const VariantPtr answer =
      call(bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "RequestName", g_variant_new("(su)", kDockName, kDoNotQueue));
  guint32 result = 0;
  if (answer) g_variant_get(answer.get(), "(u)", &result);
  // Any other reply, or a failed call, leaves the flag false so end_as_dock() releases nothing.
  dock_name_owned_ = result == kPrimaryOwner;
  return dock_name_owned_;
}

void LauncherDock::end_as_dock() {
  // The flag is cleared first, so a second call, such as the one in the destructor, does nothing.
  if (!dock_name_owned_) return;
  dock_name_owned_ = false;
  call(bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
       "ReleaseName", g_variant_new("(s)", kDockName));
}

std::optional<LauncherDock::Quicklist> LauncherDock::wait_for_quicklist(
    const std::string& owner, const std::string& app_uri, std::chrono::seconds deadline) {
  // The scan starts at 0, so an update heard before this call also counts; only an entry that
  // names a non-empty quicklist path matches.
  const auto named = wait_for_update(
      0,
      [&](const Entry& entry) {
        return entry.owner == owner && entry.app_uri == app_uri && entry.quicklist &&
               !entry.quicklist->empty();
      },
      deadline);
  if (!named) return std::nullopt;
  return Quicklist{.owner = owner, .path = *named->quicklist};
}

std::vector<LauncherDock::Item> LauncherDock::items(const Quicklist& quicklist) {
  constexpr const char* kMenu = "com.canonical.dbusmenu";
  const char* path = quicklist.path.c_str();
  // AboutToShow goes first so the menu can fill itself before its layout is read; its reply is not
  // used.
  call(bus(), quicklist.owner, path, kMenu, "AboutToShow", g_variant_new("(i)", 0));
  // Parent 0, depth -1 and no property names ask for the whole tree with all properties; only the
  // root's direct children are read.
  const VariantPtr layout = call(bus(), quicklist.owner, path, kMenu, "GetLayout",
                                 g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  std::vector<Item> items;
  if (!layout) return items;
  guint revision = 0;
  GVariant* root = nullptr;
  g_variant_get(layout.get(), "(u@(ia{sv}av))", &revision, &root);
  const VariantPtr owned_root(root);
  // Index 2 of the root's (ia{sv}av) is its children, each wrapped in a variant.
  const VariantPtr children(g_variant_get_child_value(root, 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    const VariantPtr boxed(g_variant_get_child_value(children.get(), i));
    const VariantPtr child(g_variant_get_variant(boxed.get()));
    gint id = 0;
    GVariant* properties = nullptr;
    GVariant* grandchildren = nullptr;
    g_variant_get(child.get(), "(i@a{sv}@av)", &id, &properties, &grandchildren);
    const VariantPtr owned_properties(properties);
    const VariantPtr owned_grandchildren(grandchildren);
    // An item with no label property, such as a separator, keeps the empty label.
    const gchar* label = "";
    g_variant_lookup(properties, "label", "&s", &label);
    items.push_back({.id = id, .label = label});
  }
  return items;
}

void LauncherDock::click(const Quicklist& quicklist, int item_id) {
  // dbusmenu Event takes the item id, the event name, a variant of data and a timestamp; here the
  // data is int32 0 and the timestamp 0.
  call(bus(), quicklist.owner, quicklist.path.c_str(), "com.canonical.dbusmenu", "Event",
       g_variant_new("(isvu)", item_id, "clicked", g_variant_new_int32(0), 0U));
}

}  // namespace brelm::testing
