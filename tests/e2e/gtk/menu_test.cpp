// The GTK backend's menu bar in a real window under Xvfb: the bar above the web view, the program's
// default bar with its shortcuts pressed as real key events, drop-downs made when first shown and
// reached from the keyboard, changes made in place, later windows and the predefined items.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/gtk_backend.hpp"
#include "src/menu/default_menu_bar.hpp"
#include "src/menu/menu_bar.hpp"
#include "tests/e2e/gtk/fake_host.hpp"
#include "tests/support/glib_wait.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/temporary_homes.hpp"

namespace brelm::testing {
namespace {

using namespace std::chrono_literals;

// Only for a test that fails: a loaded machine may take minutes to reach an event.
constexpr auto kDeadline = 180s;

// The web engine keeps its data under the XDG homes; every run gets new ones.
class FreshHomes final : public ::testing::Environment {
 public:
  // Runs once before any test in this binary, so all of its GTK tests share one set of homes, made
  // under a name with this prefix.
  void SetUp() override { homes_.emplace("brelm-gtk-menu"); }
  // The root is read first because resetting the optional destroys the homes, and the check below
  // expects that destruction to have removed the whole directory tree.
  void TearDown() override {
    const auto root = homes_->root();
    homes_.reset();
    EXPECT_FALSE(std::filesystem::exists(root));
  }

 private:
  // Kept in an optional so the homes are made only in SetUp and destroyed at a chosen point in
  // TearDown, not with the environment object.
  std::optional<TemporaryHomes> homes_;
};
// gtest takes ownership of the environment; the variable exists only so the registration runs
// during static initialisation.
[[maybe_unused]] const auto* const kFreshHomes =
    ::testing::AddGlobalTestEnvironment(new FreshHomes);

// Gives each backend an id no other backend in this process or a concurrent run shares: the pid
// separates processes, the counter separates fixtures. With pid 4242, the second call returns
// "org.brelm.GtkMenuTest.p4242.t2".
std::string next_application_id() {
  static int counter = 0;
  return fmt::format("org.brelm.GtkMenuTest.p{}.t{}", getpid(), ++counter);
}

// Depth-first and pre-order: each child is tested before its own children are searched, and the
// loop stops at the first match. The parent itself is never tested, and a widget that is not a
// container ends the search with null.
GtkWidget* find_child(GtkWidget* parent, const std::function<bool(GtkWidget*)>& wanted) {
  if (!GTK_IS_CONTAINER(parent)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    auto* widget = GTK_WIDGET(child->data);
    found = wanted(widget) ? widget : find_child(widget, wanted);
  }
  // Frees only the list; the widgets in it are still owned by their parent.
  g_list_free(children);
  return found;
}

// Does not stop at the first match, so if several toplevels share the title the last one in GTK's
// list is returned; null when none matches.
GtkWindow* toplevel_titled(const std::string& title) {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    const char* window_title = gtk_window_get_title(GTK_WINDOW(item->data));
    if (window_title != nullptr && title == window_title) found = GTK_WINDOW(item->data);
  }
  g_list_free(windows);
  return found;
}

// The first menu bar found anywhere below the window, or null before the backend has added one.
GtkWidget* menu_bar_of(GtkWindow* window) {
  return find_child(GTK_WIDGET(window), [](GtkWidget* widget) { return GTK_IS_MENU_BAR(widget); });
}

// Shows each menu of the bar and hides it again, as GTK does when the menu opens and closes (the
// keyboard test below opens one for real; here no pointer or keyboard grab can get in the way).
void open_every_menu(GtkWidget* bar) {
  // Drop-downs start empty (see the third test), so showing each one is what makes the backend
  // fill it; hiding right away leaves no menu open.
  GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* menu = menus; menu != nullptr; menu = menu->next) {
    GtkWidget* drop_down = gtk_menu_item_get_submenu(GTK_MENU_ITEM(menu->data));
    gtk_widget_show(drop_down);
    gtk_widget_hide(drop_down);
  }
  g_list_free(menus);
}

// Position counts the bar's menus from the left: in the default bar 0 is the application menu and
// 2 is View.
GtkWidget* drop_down(GtkWidget* bar, guint position) {
  GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
  GtkWidget* found = gtk_menu_item_get_submenu(GTK_MENU_ITEM(g_list_nth_data(menus, position)));
  g_list_free(menus);
  return found;
}

// Copies the widget pointers so the list can be freed; the fourth test compares these pointers
// before and after a change to tell reused widgets from new ones.
std::vector<GtkWidget*> children_of(GtkWidget* container) {
  std::vector<GtkWidget*> children;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* child = list; child != nullptr; child = child->next) {
    children.push_back(GTK_WIDGET(child->data));
  }
  g_list_free(list);
  return children;
}

// Lets GTK finish what is pending: size requests, allocation, drawing.
void settle() {
  // Non-blocking iteration returns TRUE while it dispatched something, so the loop ends once
  // nothing is ready; it does not wait for events the display server has yet to send.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The bar as labels: one line per menu, its title, then its items ("-" for a separator, a
// greyed-out item in parentheses).
std::vector<std::string> outline(GtkWidget* bar) {
  // The default bar's Edit menu becomes "Edit: Undo, Redo, -, Cut, Copy, Paste, Select All", and a
  // menu with no items comes out as "Help: ".
  std::vector<std::string> lines;
  GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* menu = menus; menu != nullptr; menu = menu->next) {
    auto* title = GTK_MENU_ITEM(menu->data);
    std::vector<std::string> items;
    // Reads the submenu's children directly, so a drop-down that was never shown yields an empty
    // item list; callers open every menu first.
    GList* entries = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(title)));
    for (GList* entry = entries; entry != nullptr; entry = entry->next) {
      auto* widget = GTK_WIDGET(entry->data);
      if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
        items.emplace_back("-");
        continue;
      }
      const std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
      // Sensitivity, not visibility, decides the parentheses: a disabled item still appears, as
      // "(Off)" does in the second test.
      items.push_back(gtk_widget_get_sensitive(widget) ? label : "(" + label + ")");
    }
    g_list_free(entries);
    lines.push_back(fmt::format("{}: {}", gtk_menu_item_get_label(title), fmt::join(items, ", ")));
  }
  g_list_free(menus);
  return lines;
}

// The item titled `title` in one of the bar's menus; items live in the submenus, which are not
// the bar's children.
GtkWidget* item_titled(GtkWidget* bar, const std::string& title) {
  // Searches the menus in bar order and returns the first exact label match; separators are
  // skipped because they carry no label to compare.
  GtkWidget* found = nullptr;
  GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* menu = menus; menu != nullptr && found == nullptr; menu = menu->next) {
    found =
        find_child(gtk_menu_item_get_submenu(GTK_MENU_ITEM(menu->data)), [&](GtkWidget* widget) {
          return GTK_IS_MENU_ITEM(widget) && !GTK_IS_SEPARATOR_MENU_ITEM(widget) &&
                 title == gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
        });
  }
  g_list_free(menus);
  return found;
}

// The shortcut an item's label shows, in GTK's accelerator syntax; empty for none.
std::string shortcut_shown(GtkWidget* bar, const std::string& title) {
  GtkWidget* item = item_titled(bar, title);
  // A failed lookup returns a text the expectations will print, rather than null reaching the
  // accel-label cast.
  if (item == nullptr) return "<no item " + title + ">";
  guint keyval = 0;
  GdkModifierType modifiers{};
  // Assumes the item's child is an accel label; a keyval of 0 afterwards means the item shows no
  // shortcut.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), &keyval, &modifiers);
  if (keyval == 0) return "";
  // GTK names the Control modifier "<Primary>", so Ctrl+Q reads "<Primary>q" and Ctrl+Shift+O
  // "<Primary><Shift>o".
  gchar* name = gtk_accelerator_name(keyval, modifiers);
  std::string text = name;
  g_free(name);
  return text;
}

// A key press as the display server would deliver it to the window.
void press_key(GtkWindow* window, guint keyval, GdkModifierType modifiers) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // The event needs a hardware keycode, taken from the first key in the current keymap that
  // produces the keyval; if none does, the assertion returns from this function and the key is
  // never sent.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                                &count) &&
              count > 0)
      << "no key makes " << gdk_keyval_name(keyval);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // The event holds its own reference on the window, which gdk_event_free releases.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = modifiers;
  event->key.keyval = keyval;
  event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  event->key.group = static_cast<guint8>(keys[0].group);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  // Dispatches at once, so by the time this returns any menu handler has run and the tests can
  // read host_.menu_events right after.
  gtk_main_do_event(event);
  gdk_event_free(event);
  g_free(keys);
}

shell::MenuBar default_bar() {
  return build_menu_bar(DEFAULT_MENU_BAR("Brelm"),
                        shell::AboutData{.name = "Brelm", .version = "0.3.0", .copyright = {}});
}

// Backends receive predefined items with their titles; the shell's portable part fills them in.
shell::MenuBar with_titles(shell::MenuBar bar) {
  // Fills only items with no title, leaving a given title as it is; the filled titles are the
  // labels the tests look for, such as "Quit Brelm" and "About Brelm".
  for (auto& menu : bar.menus) {
    for (auto& entry : menu.items) {
      if (auto* predefined = std::get_if<shell::PredefinedMenuItem>(&entry)) {
        if (!predefined->title)
          predefined->title = shell::standard_title(predefined->item, "Brelm");
      }
    }
  }
  return bar;
}

class GtkMenuTest : public ::testing::Test {
 protected:
  // Each fixture gets a new application id, and the host is attached before run() so it receives
  // every event.
  GtkMenuTest() : backend_(shell::gtk::make_backend(next_application_id(), {"e2e_gtk_menu"})) {
    backend_->attach(host_);
    // Every window in these tests loads this one page.
    server_.route("/", "text/html", "<p>page</p>");
  }

  // The body runs from on_ready inside the backend's loop. An ASSERT failing in it returns only
  // from the body, so request_exit still runs and run() returns instead of hanging.
  void run_in_loop(const std::function<void()>& body) {
    host_.on_ready = [&] {
      body();
      backend_->request_exit();
    };
    backend_->run();
  }

  // The title is built from the label because shown_menu_bar and toplevel_titled find windows by
  // title; the callbacks allow navigation, deny new windows and refuse downloads.
  shell::WindowSpec spec(const std::string& label) {
    shell::WindowSpec made;
    made.config.label = label;
    made.config.title = "menu test " + label;
    made.config.url = *url::Url::parse(server_.url("/"));
    made.invoke_key = "key";
    made.on_navigation = [](const url::Url&) { return true; };
    made.on_new_window = [](const url::Url&) { return shell::NewWindowResponse::Deny; };
    made.on_download = [](shell::DownloadEvent&) { return false; };
    made.on_page_load = [](const shell::PageLoadEvent&) {};
    return made;
  }

  // The window's menu bar, once it is on screen (shortcuts work only then).
  GtkWidget* shown_menu_bar(const std::string& label) {
    // Null when no window has the title yet, or when the bar is not mapped before the deadline.
    GtkWindow* window = toplevel_titled("menu test " + label);
    if (window == nullptr) return nullptr;
    GtkWidget* bar = nullptr;
    iterate_until(
        [&] {
          bar = menu_bar_of(window);
          return bar != nullptr && gtk_widget_get_mapped(bar);
        },
        kDeadline);
    // Checked again because the wait may end at the deadline with the bar still missing or
    // unmapped.
    return bar != nullptr && gtk_widget_get_mapped(bar) ? bar : nullptr;
  }

  // Members are destroyed in reverse order, so backend_ goes before the server and the host it was
  // attached to.
  FakeHost host_;
  LoopbackHttpServer server_;
  std::unique_ptr<shell::Backend> backend_;
};

TEST_F(GtkMenuTest, TheDefaultBarSitsAboveTheWebViewAndItsShortcutsReportTheirIds) {
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec("main"), {}));
    ASSERT_TRUE(backend_->set_menu(with_titles(default_bar())));
    GtkWidget* bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    open_every_menu(bar);
    // Services and Hide Others show greyed out in this backend, and the Help menu has no items.
    EXPECT_THAT(outline(bar),
                ::testing::ElementsAre(
                    "Brelm: About Brelm, -, (Services), -, Hide Brelm, (Hide Others), Show All, "
                    "-, Quit Brelm",
                    "Edit: Undo, Redo, -, Cut, Copy, Paste, Select All",
                    "View: Back, Forward, Reload, -, Actual Size, Zoom In, Zoom Out, -, "
                    "Toggle Full Screen",
                    "Window: Minimize, Zoom, -, Bring All to Front", "Help: "));
    // Above the web view, in the same box.
    GtkWidget* layout = gtk_widget_get_parent(bar);
    GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
    // Exactly two children, the bar first, which is what places it above the web view.
    ASSERT_EQ(g_list_length(children), 2U);
    EXPECT_EQ(children->data, bar);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(children->next->data), "WebKitWebView");
    g_list_free(children);

    EXPECT_EQ(shortcut_shown(bar, "Quit Brelm"), "<Primary>q");
    EXPECT_EQ(shortcut_shown(bar, "Zoom Out"), "<Primary>minus");
    EXPECT_EQ(shortcut_shown(bar, "Copy"), "") << "predefined items bring no shortcut here";

    GtkWindow* window = toplevel_titled("menu test main");
    press_key(window, GDK_KEY_q, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_bracketleft, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_0, GDK_CONTROL_MASK);
    // Ctrl+Q, Ctrl+[ and Ctrl+0 map to quit, back and actual_size, while Alt+Q reports nothing, so
    // three events are expected.
    press_key(window, GDK_KEY_q, GDK_MOD1_MASK);  // no item has Alt+Q
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("quit", "back", "actual_size"));
  });
}

TEST_F(GtkMenuTest, ANewBarReplacesTheOldOneWithItsShortcuts) {
  // Both parses give optionals; the assertion below guards their dereference in page_bar.
  const auto keys = shell::accelerator_parse("Shift+Alt+Plus");
  const auto off_keys = shell::accelerator_parse("Ctrl+Shift+O");
  ASSERT_TRUE(keys && off_keys);
  const shell::MenuBar page_bar{
      .menus = {shell::Submenu{
          .title = " Files ",
          .enabled = true,
          .items = {shell::MenuItem{
                        .id = "grow", .title = "Grow_it", .enabled = true, .accelerator = *keys},
                    shell::MenuItem{
                        .id = "off", .title = "Off", .enabled = false, .accelerator = *off_keys}}}},
      .window_menu = std::nullopt,
      .help_menu = 0};
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec("main"), {}));
    ASSERT_TRUE(backend_->set_menu(with_titles(default_bar())));
    // Waits for the default bar so the replacement happens on a bar that is already on screen.
    ASSERT_NE(shown_menu_bar("main"), nullptr);
    ASSERT_TRUE(backend_->set_menu(page_bar));
    GtkWidget* bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    open_every_menu(bar);
    EXPECT_THAT(outline(bar), ::testing::ElementsAre(" Files : Grow_it, (Off)"))
        << "labels as given: no mnemonics, spaces kept";
    GtkWindow* window = toplevel_titled("menu test main");
    EXPECT_EQ(
        find_child(GTK_WIDGET(window),
                   [&](GtkWidget* widget) { return GTK_IS_MENU_BAR(widget) && widget != bar; }),
        nullptr)
        << "the old bar is gone";
    // Ctrl+Q belonged to the replaced default bar and Ctrl+Shift+O to a disabled item, so only
    // Shift+Alt+Plus should report, as "grow".
    press_key(window, GDK_KEY_q, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_plus, static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_MOD1_MASK));
    press_key(window, GDK_KEY_o, static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK));
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("grow"))
        << "the old bar's shortcuts went with it, and a disabled item does not answer its own";
    EXPECT_EQ(shortcut_shown(bar, "Off"), "<Primary><Shift>o") << "though it shows it";

    // A window made later gets the bar as well.
    ASSERT_TRUE(backend_->create_window(spec("second"), {}));
    // A window created after set_menu must come up with the current bar, not the default one.
    GtkWidget* second = shown_menu_bar("second");
    ASSERT_NE(second, nullptr);
    open_every_menu(second);
    EXPECT_THAT(outline(second), ::testing::ElementsAre(" Files : Grow_it, (Off)"));
  });
}

TEST_F(GtkMenuTest, DropDownsAreMadeWhenFirstShownWhileShortcutsAnswerFromTheStart) {
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec("main"), {}));
    ASSERT_TRUE(backend_->set_menu(with_titles(default_bar())));
    GtkWidget* bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    // The default bar has five menus, and before any is shown all of them are empty, yet the
    // shortcut presses below still report.
    for (guint menu = 0; menu < 5; ++menu) {
      EXPECT_TRUE(children_of(drop_down(bar, menu)).empty()) << "menu " << menu << " is made";
    }
    GtkWindow* window = toplevel_titled("menu test main");
    press_key(window, GDK_KEY_q, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_r, GDK_CONTROL_MASK);
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("quit", "reload"));

    // F10 opens the first menu; the arrows go on to the third (View) and down its items. The
    // menu grabs the keyboard, which the display server allows once it has shown the window.
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(window)));
    settle();
    press_key(window, GDK_KEY_F10, static_cast<GdkModifierType>(0));
    press_key(window, GDK_KEY_Right, static_cast<GdkModifierType>(0));
    press_key(window, GDK_KEY_Right, static_cast<GdkModifierType>(0));
    // F10 opened the application menu and the two Rights moved through Edit to View, which sits at
    // position 2.
    GtkWidget* view = drop_down(bar, 2);
    ASSERT_TRUE(gtk_widget_get_mapped(view));
    // Nine children: Back, Forward, Reload, a separator, Actual Size, Zoom In, Zoom Out, a
    // separator and Toggle Full Screen.
    EXPECT_EQ(children_of(view).size(), 9U);
    // What a screen reader reads: the open menu's accessible children are its items.
    AtkObject* accessible = gtk_widget_get_accessible(view);
    ASSERT_EQ(atk_object_get_n_accessible_children(accessible), 9);
    AtkObject* first = atk_object_ref_accessible_child(accessible, 0);
    EXPECT_STREQ(atk_object_get_name(first), "Back");
    g_object_unref(first);
    press_key(window, GDK_KEY_Down, static_cast<GdkModifierType>(0));
    press_key(window, GDK_KEY_Down, static_cast<GdkModifierType>(0));
    // The two Downs end on Forward, the second item, so Return reports "forward".
    press_key(window, GDK_KEY_Return, static_cast<GdkModifierType>(0));
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("quit", "reload", "forward"));
    // Position 3 is the Window menu, which neither the keyboard nor open_every_menu touched in
    // this test.
    EXPECT_TRUE(children_of(drop_down(bar, 3)).empty()) << "the Window menu was never shown";
  });
}

TEST_F(GtkMenuTest, AChangedBarChangesInPlaceAndTheWebViewKeepsItsSize) {
  // Dereferences the parse result, so every keys string given here must parse.
  const auto plain = [](const std::string& id, const std::string& title, const std::string& keys) {
    return shell::MenuItem{
        .id = id, .title = title, .enabled = true, .accelerator = *shell::accelerator_parse(keys)};
  };
  const shell::MenuBar before{
      .menus = {shell::Submenu{.title = "File",
                               .enabled = true,
                               .items = {plain("open", "Open", "Ctrl+O"), shell::MenuSeparator{},
                                         plain("save", "Save", "Ctrl+S")}},
                shell::Submenu{
                    .title = "Tools", .enabled = true, .items = {plain("run", "Run", "Ctrl+U")}}},
      .window_menu = std::nullopt,
      .help_menu = std::nullopt};
  // The File menu becomes Open, Close, Save As with no separator left, and the second menu is
  // renamed Extras and gains Stop.
  shell::MenuBar after = before;
  after.menus[0].items[2] = plain("save_as", "Save As", "Ctrl+Shift+S");
  after.menus[0].items[1] = plain("close", "Close", "Ctrl+W");  // a separator became an item
  after.menus[1].title = "Extras";
  after.menus[1].items.push_back(plain("stop", "Stop", "Ctrl+T"));
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec("main"), {}));
    ASSERT_TRUE(backend_->set_menu(before));
    GtkWidget* bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    open_every_menu(bar);
    settle();
    GtkWindow* window = toplevel_titled("menu test main");
    GtkWidget* web_view = find_child(GTK_WIDGET(window), [](GtkWidget* widget) {
      return std::string(G_OBJECT_TYPE_NAME(widget)) == "WebKitWebView";
    });
    ASSERT_NE(web_view, nullptr);
    // Recorded before the change so the test can show the bar changed in place without altering
    // the web view's height.
    const int web_view_height = gtk_widget_get_allocated_height(web_view);
    // Pointers to the File items are kept to compare with the items that exist after set_menu.
    const std::vector<GtkWidget*> file_items = children_of(drop_down(bar, 0));

    ASSERT_TRUE(backend_->set_menu(after));
    settle();
    // The same pointer as before: the bar widget is reused, not rebuilt.
    EXPECT_EQ(shown_menu_bar("main"), bar) << "the same bar, changed";
    const std::vector<GtkWidget*> changed_items = children_of(drop_down(bar, 0));
    ASSERT_EQ(changed_items.size(), 3U);
    EXPECT_EQ(changed_items[0], file_items[0]) << "an unchanged item keeps its widget";
    EXPECT_EQ(changed_items[2], file_items[2]) << "a changed item changes in place";
    EXPECT_THAT(outline(bar),
                ::testing::ElementsAre("File: Open, Close, Save As", "Extras: Run, Stop"));
    EXPECT_EQ(shortcut_shown(bar, "Save As"), "<Primary><Shift>s");
    EXPECT_EQ(gtk_widget_get_allocated_height(web_view), web_view_height);

    // Ctrl+S belonged to Save, which is gone, so the five presses give four events.
    press_key(window, GDK_KEY_s, GDK_CONTROL_MASK);  // the old shortcut, gone
    press_key(window, GDK_KEY_s, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    press_key(window, GDK_KEY_w, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_o, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_t, GDK_CONTROL_MASK);
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("save_as", "close", "open", "stop"));

    // And back: a menu loses an item, and an item becomes a separator again.
    ASSERT_TRUE(backend_->set_menu(before));
    settle();
    EXPECT_THAT(outline(bar), ::testing::ElementsAre("File: Open, -, Save", "Tools: Run"));
    press_key(window, GDK_KEY_t, GDK_CONTROL_MASK);
    press_key(window, GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_THAT(host_.menu_events,
                ::testing::ElementsAre("save_as", "close", "open", "stop", "save"));
  });
}

TEST_F(GtkMenuTest, PredefinedItemsActOnTheirWindow) {
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec("main"), {}));
    ASSERT_TRUE(backend_->set_menu(with_titles(default_bar())));
    GtkWidget* bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    open_every_menu(bar);
    // Captures bar by reference, so after bar is reassigned below the lookups search the new bar.
    const auto titled = [&](const std::string& title) { return item_titled(bar, title); };

    GtkWidget* about = titled("About Brelm");
    ASSERT_NE(about, nullptr);
    // Activating the widget directly runs its handler without a key press or an open menu.
    gtk_menu_item_activate(GTK_MENU_ITEM(about));
    GtkWidget* dialog = nullptr;
    // Polls the toplevels until an About dialog appears; if several did, the last one in the list
    // is kept.
    ASSERT_TRUE(iterate_until(
        [&] {
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item != nullptr; item = item->next) {
            if (GTK_IS_ABOUT_DIALOG(item->data)) dialog = GTK_WIDGET(item->data);
          }
          g_list_free(windows);
          return dialog != nullptr;
        },
        kDeadline));
    EXPECT_STREQ(gtk_about_dialog_get_program_name(GTK_ABOUT_DIALOG(dialog)), "Brelm");
    EXPECT_STREQ(gtk_about_dialog_get_version(GTK_ABOUT_DIALOG(dialog)), "0.3.0");
    EXPECT_EQ(gtk_about_dialog_get_copyright(GTK_ABOUT_DIALOG(dialog)), nullptr);
    // Destroyed here so the dialog does not stay open through the rest of the test.
    gtk_widget_destroy(dialog);

    ASSERT_NE(titled("Quit Brelm"), nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(titled("Quit Brelm")));
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("quit"));
    gtk_menu_item_activate(GTK_MENU_ITEM(titled("Copy")));
    // Quit reports an event, but Copy, like other predefined items, acts without reporting one, so
    // the list stays at one.
    EXPECT_THAT(host_.menu_events, ::testing::ElementsAre("quit")) << "predefined items act alone";

    // Close Window asks the window to close, as its close button does; the host decides.
    host_.prevent_close = true;
    const shell::MenuBar closing{
        .menus = {shell::Submenu{
            .title = "Window",
            .enabled = true,
            .items = {shell::PredefinedMenuItem{.item = shell::PredefinedItem::CloseWindow,
                                                .title = "Shut",
                                                .about = std::nullopt}}}},
        .window_menu = 0,
        .help_menu = std::nullopt};
    ASSERT_TRUE(backend_->set_menu(closing));
    bar = shown_menu_bar("main");
    ASSERT_NE(bar, nullptr);
    open_every_menu(bar);
    gtk_menu_item_activate(GTK_MENU_ITEM(titled("Shut")));
    // Exactly one close request must reach the host before the deadline; because it was refused,
    // the window named main still exists afterwards.
    ASSERT_TRUE(iterate_until(
        [&] { return host_.count_window_events<shell::CloseRequest*>() == 1; }, kDeadline));
    EXPECT_TRUE(backend_->has_window("main"));
  });
}

}  // namespace
}  // namespace brelm::testing
