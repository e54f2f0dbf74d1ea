#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "program_fixture.hpp"
#include "shell/menu.hpp"

namespace brelm {

// The program started on the headless backend, with the page at home calling set_menu.
class MenuTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    start();
  }

  shell::headless::PageAnswer call_set_menu(shell::Payload arguments) {
    auto outcome = backend().invoke(shell::headless::PageCall{
        .command = "set_menu", .args = std::move(arguments), .page = "https://app.example.com/"});
    const auto answer = outcome.wait();
    EXPECT_TRUE(answer) << "set_menu was not answered";
    return answer.value_or(shell::headless::PageAnswer{});
  }

  // The text that rejected the call, or "resolved" when it did not. The arguments arrive as the
  // bridge hands a page's over: read from JSON text.
  std::string set_menu_answer(const std::string& arguments) {
    auto read = shell::JsonArgs::parse(arguments);
    EXPECT_TRUE(read) << arguments;
    const auto answer = call_set_menu(*std::move(read));
    if (answer.ok) return "resolved";
    return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  }
  std::string set_menu_answer(const nlohmann::json& arguments) {
    return set_menu_answer(arguments.dump());
  }

  const shell::MenuBar& installed_bar() {
    static const shell::MenuBar none;
    return backend().menu_bar() ? *backend().menu_bar() : none;
  }

  // The titles of the Dock menu that the application's delegate gives the Dock, in order.
  std::vector<std::string> dock_titles() {
    std::vector<std::string> titles;
    const objc::id menu = backend().ask_dock_menu();
    const auto count =
        menu != nullptr ? objc::msg_send<objc::NSInteger>(menu, objc::sel("numberOfItems")) : 0;
    for (objc::NSInteger index = 0; index < count; ++index) {
      const auto item = objc::msg_send<objc::id>(menu, objc::sel("itemAtIndex:"), index);
      const auto title = objc::msg_send<objc::id>(item, objc::sel("title"));
      titles.emplace_back(objc::msg_send<const char*>(title, objc::sel("UTF8String")));
    }
    return titles;
  }
};

// One line per menu: its title, then its items: a plain item by its title, a predefined item by
// its title in brackets, a separator as "-".
inline std::vector<std::string> outline(const shell::MenuBar& bar) {
  std::vector<std::string> lines;
  for (const shell::Submenu& menu : bar.menus) {
    std::vector<std::string> items;
    for (const shell::MenuEntry& entry : menu.items) {
      if (const auto* item = std::get_if<shell::MenuItem>(&entry)) {
        items.push_back(item->title);
      } else if (const auto* predefined = std::get_if<shell::PredefinedMenuItem>(&entry)) {
        items.push_back(fmt::format("[{}]", predefined->title.value_or("")));
      } else {
        items.push_back("-");
      }
    }
    lines.push_back(fmt::format("{}: {}", menu.title, fmt::join(items, ", ")));
  }
  return lines;
}

}  // namespace brelm
