/*
 * Routes a page call by its command name to that command's handler and turns the handler's result
 * into the call's answer; install_update instead takes ownership of the whole call in a task that
 * answers it later.
 */
#include "src/app/command_dispatcher.hpp"

#include <string_view>
#include <utility>

#include "src/menu/set_menu.hpp"
#include "src/page/page_commands.hpp"
#include "src/updates/install_update.hpp"

namespace brelm {

namespace {

// A success resolves the call with null, so the page gets no value back; a failure rejects it with
// the handler's error.
void answer(shell::Invoke& call, const CommandResult& result) {
  if (result) {
    call.responder.resolve(nullptr);
  } else {
    call.responder.reject(result.error());
  }
}

}  // namespace

bool dispatch_command(shell::Invoke call) {
  const std::string_view command = call.command;
  if (command == "open_url") {
    answer(call, open_url(call));
  } else if (command == "quit_app") {
    answer(call, quit_app(call));
  } else if (command == "set_badge") {
    answer(call, set_badge(call));
  } else if (command == "print_page") {
    answer(call, print_page(call));
  } else if (command == "set_menu") {
    answer(call, set_menu(call));
  } else if (command == "install_update") {
    spawn_install_update(std::move(call));
  } else {
    return false;
  }
  return true;
}

}  // namespace brelm
