/*
 * Tests the Dock menu that set_dock_entries builds and the hook that add_dock_menu_to_delegate
 * adds to the application's delegate, working through the Objective-C runtime directly. The suite
 * installs one action handler that appends each picked id to picked_ids; each test clears that
 * list, hooks the fixture's fresh delegate, and empties the menu in TearDown. Menus are fetched as
 * the Dock fetches them, through the delegate, and their items' titles, tags, actions and targets
 * are checked. The death tests run in processes of their own, where nothing is registered yet.
 */
#include "src/dock/dock_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/application_delegate.hpp"
#include "src/process/action_handler.hpp"

namespace brelm {
namespace {

using objc::id;
using objc::msg_send;
using objc::sel;

// Every id that reached ACTION_HANDLER, which is set once per process, as setup sets it.
std::vector<std::string> picked_ids;

class DockMenuTest : public ::testing::Test {
 protected:
  // The handler only appends, so every test's expectations rely on SetUp clearing picked_ids
  // first.
  static void SetUpTestSuite() {
    set_action_handler([](const std::string& picked) { picked_ids.push_back(picked); });
  }
  void SetUp() override {
    picked_ids.clear();
    // Each test gets a new delegate_, so the hook is added to it again before anything asks for
    // the menu.
    add_dock_menu_to_delegate();
  }
  // No Dock menu left behind for the next test.
  void TearDown() override { set_dock_entries({}); }

  // What the Dock does: asks the application's delegate.
  static id dock_menu() { return appkit::ask_delegate_for_dock_menu(); }
  // Thin wrappers over single messages; text() expects a non-nil string.
  static long item_count(id menu) { return msg_send<objc::NSInteger>(menu, sel("numberOfItems")); }
  static id item(id menu, long index) { return msg_send<id>(menu, sel("itemAtIndex:"), index); }
  static std::string text(id string) { return msg_send<const char*>(string, sel("UTF8String")); }

  // The shell's delegate, whose class gets applicationDockMenu: from the program.
  appkit::ApplicationDelegate delegate_;
};

TEST_F(DockMenuTest, EntriesBecomeTaggedItemsOfOneSharedTarget) {
  set_dock_entries({{.id = "new", .label = " New Window "},
                    {.id = "inbox", .label = "Inbox \u00e9"},
                    {.id = "quit", .label = "Quit"}});
  const id menu = dock_menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(item_count(menu), 3);
  // The first item's target is the one every other item must share.
  const id target = msg_send<id>(item(menu, 0), sel("target"));
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(class_getName(object_getClass(target)), "BrelmDockMenuTarget");
  const char* titles[] = {" New Window ", "Inbox \u00e9", "Quit"};
  for (long index = 0; index < 3; ++index) {
    const id entry = item(menu, index);
    // Leading and trailing spaces and a non-ASCII letter must come through byte for byte.
    EXPECT_EQ(text(msg_send<id>(entry, sel("title"))), titles[index]) << "white space kept";
    // Each tag equals the item's position, which is how a pick finds its entry's id.
    EXPECT_EQ(msg_send<objc::NSInteger>(entry, sel("tag")), index);
    EXPECT_EQ(text(msg_send<id>(entry, sel("keyEquivalent"))), "");
    EXPECT_STREQ(sel_getName(msg_send<objc::SEL>(entry, sel("action"))), "dockItem:");
    EXPECT_EQ(msg_send<id>(entry, sel("target")), target);
  }
  // The menu keeps its items; nothing else does.
  EXPECT_EQ(msg_send<objc::NSUInteger>(item(menu, 0), sel("retainCount")), 1U);
  // The menu too must carry a single retain after the delegate has handed it out.
  EXPECT_EQ(msg_send<objc::NSUInteger>(menu, sel("retainCount")), 1U);
}

TEST_F(DockMenuTest, APickPassesTheIdOfItsTagAndOtherTagsDoNothing) {
  // Two entries share the id "first", so a pick resolves by position, not by a unique id.
  set_dock_entries({{.id = "first", .label = "First"},
                    {.id = "second", .label = "Second"},
                    {.id = "first", .label = "First again"}});
  const id menu = dock_menu();
  ASSERT_EQ(item_count(menu), 3);
  EXPECT_TRUE(appkit::perform_item_action(item(menu, 1)));
  EXPECT_TRUE(appkit::perform_item_action(item(menu, 2)));
  // Picks reach the handler in the order they were made.
  EXPECT_EQ(picked_ids, (std::vector<std::string>{"second", "first"}));

  const id stray = item(menu, 0);
  // -1 and 3 lie just outside the tags 0 to 2; neither may reach the handler, and the return value
  // is not checked.
  for (const objc::NSInteger tag : {objc::NSInteger{-1}, objc::NSInteger{3}}) {
    msg_send(stray, sel("setTag:"), tag);
    appkit::perform_item_action(stray);
  }
  EXPECT_EQ(picked_ids.size(), 2U) << "tags outside the list pass nothing";
}

// The original dealloc of BrelmDockMenuTarget, and the targets it was called for.
objc::IMP original_target_dealloc = nullptr;
std::vector<id> deallocated_targets;

// Records each target freed and then calls the saved dealloc, so the object is still freed.
void recording_dealloc(id self, objc::SEL cmd) {
  deallocated_targets.push_back(self);
  objc::detail::as_function<void (*)(id, objc::SEL)>(original_target_dealloc)(self, cmd);
}

TEST_F(DockMenuTest, EveryNewListReplacesTheMenuAndDeallocatesTheOldTarget) {
  set_dock_entries({{.id = "a", .label = "A"}});
  const id first_target = msg_send<id>(item(dock_menu(), 0), sel("target"));
  const objc::Class target_class = object_getClass(first_target);
  // class_replaceMethod gives back the previous implementation; "v@:" is the encoding of a void
  // method taking only self and _cmd.
  original_target_dealloc = class_replaceMethod(target_class, sel("dealloc"),
                                                objc::implementation(recording_dealloc), "v@:");
  deallocated_targets.clear();

  // The same list again still makes a new menu and a new target.
  set_dock_entries({{.id = "a", .label = "A"}});
  // Setting a new list frees the old target at once.
  ASSERT_EQ(deallocated_targets, std::vector<id>{first_target});
  const id second_target = msg_send<id>(item(dock_menu(), 0), sel("target"));
  EXPECT_EQ(object_getClass(second_target), target_class) << "one class for every target";
  appkit::perform_item_action(item(dock_menu(), 0));
  EXPECT_EQ(picked_ids, std::vector<std::string>{"a"});

  // An empty list removes the menu entirely, so the delegate answers nil and the second target is
  // freed as well.
  set_dock_entries({});
  EXPECT_EQ(dock_menu(), nullptr);
  EXPECT_EQ(deallocated_targets, (std::vector<id>{first_target, second_target}));
  // Puts the real dealloc back, since the class is shared by every later test in this process.
  class_replaceMethod(target_class, sel("dealloc"), original_target_dealloc, "v@:");
}

TEST_F(DockMenuTest, OffTheMainThreadTheMenuStaysAsItWas) {
  set_dock_entries({{.id = "kept", .label = "Kept"}});
  const id menu = dock_menu();
  // Each thread is joined before the checks, so both calls have finished and the menu still must
  // not have changed.
  std::thread([] { set_dock_entries({{.id = "other", .label = "Other"}}); }).join();
  std::thread([] { set_dock_entries({}); }).join();
  ASSERT_EQ(dock_menu(), menu);
  ASSERT_EQ(item_count(menu), 1);
  EXPECT_EQ(text(msg_send<id>(item(menu, 0), sel("title"))), "Kept");
}

TEST_F(DockMenuTest, ADelegateOfAnotherClassKeepsItsOwnDockMenu) {
  // A function-local static, so the class is allocated and registered once per process even when
  // the test runs more than once.
  static const objc::Class own_class = [] {
    objc::Class made = objc_allocateClassPair(objc_getClass("NSObject"), "OwnDockDelegate", 0);
    objc::add_method(
        made, "applicationDockMenu:", +[](id, objc::SEL, id) -> id { return nullptr; }, "@@:@");
    objc_registerClassPair(made);
    return made;
  }();
  // adopt takes over the reference that new returns.
  const objc::Owned own = objc::Owned::adopt(msg_send<id>(objc::as_object(own_class), sel("new")));
  msg_send(appkit::shared_application(), sel("setDelegate:"), own.get());
  ::testing::internal::CaptureStderr();
  // The delegate's class already answers applicationDockMenu:, so the hook leaves it in place and
  // writes the notice checked below.
  add_dock_menu_to_delegate();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Dock menu: the delegate already has one; leaving it alone\n");
  set_dock_entries({{.id = "mine", .label = "Mine"}});
  EXPECT_EQ(dock_menu(), nullptr) << "the delegate's own answer";

  // With no delegate at all, the hook has nothing to add itself to.
  msg_send(appkit::shared_application(), sel("setDelegate:"), static_cast<id>(nullptr));
  ::testing::internal::CaptureStderr();
  add_dock_menu_to_delegate();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Dock menu: the app has no delegate\n");
  EXPECT_EQ(dock_menu(), nullptr);
}

// In a process of its own: the class and the slot are the process's, and the tests above use them.
TEST(DockMenuDeathTest, NothingIsRegisteredOrAnsweredBeforeTheFirstNonEmptyList) {
  // The threadsafe style starts the test binary again for this test alone, so the child has none
  // of the registrations made by the tests above.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const appkit::ApplicationDelegate delegate;
        add_dock_menu_to_delegate();
        const bool nil_at_first = appkit::ask_delegate_for_dock_menu() == nullptr;
        set_dock_entries({});
        const bool unregistered_after_empty = objc_getClass("BrelmDockMenuTarget") == nullptr;
        set_dock_entries({{.id = "a", .label = "A"}});
        const bool registered = objc_getClass("BrelmDockMenuTarget") != nullptr;
        const bool answered = appkit::ask_delegate_for_dock_menu() != nullptr;
        set_dock_entries({});
        std::exit(nil_at_first && unregistered_after_empty && registered && answered ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// In a process of its own where nothing has loaded the AppKit classes, as no macOS program can be:
// the target's class would have no superclass to answer alloc and init.
TEST(DockMenuDeathTest, WithoutNSObjectTheProgramStopsNamingTheCause) {
  // Again a fresh process, one where NSObject has not been loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(set_dock_entries({{.id = "a", .label = "A"}}),
               "Dock menu: the class BrelmDockMenuTarget cannot be registered: the class NSObject "
               "is not loaded\n");
}

}  // namespace
}  // namespace brelm
