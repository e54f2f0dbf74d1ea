#include <fmt/format.h>

#include <utility>

#include "shell/command_args.hpp"
#include "shell/core/capability_check.hpp"
#include "shell/core/core.hpp"
#include "shell/core/invoke_key.hpp"
#include "shell/core/window_commands.hpp"

namespace brelm::shell::detail {

namespace {

void answer(Responder& responder, const Result<void>& done) {
  if (done) {
    responder.resolve();
  } else {
    responder.reject(done.error().message);
  }
}

}  // namespace

// The road of every page call: the key and the frame first (a failed check leaves the call
// unanswered, so a page without the key learns nothing), then the capability table, then whether
// the arguments arrived as the page sent them, before any code of the program runs.
void Core::page_call(RawInvoke call) {
  if (!call.from_top_frame || !invoke_key_matches(call.key)) return;

  const CallSite site{.command = call.command,
                      .window_label = call.window_label,
                      .webview_label = call.webview_label,
                      .page = call.page};
  if (!command_allowed(context_->permissions.table, context_->config, site)) {
    call.responder.reject(fmt::format("Command {} not allowed by ACL", call.command));
    return;
  }
  if (!call.args) {
    call.responder.reject(unsendable_args(call.command, call.args.error()));
    return;
  }

  if (call.command == kStartDraggingCommand) {
    answer(call.responder, backend_->start_dragging(call.window_label));
    return;
  }
  if (call.command == kToggleMaximizeCommand) {
    answer(call.responder, backend_->toggle_maximize(call.window_label));
    return;
  }

  // The handler owns the call from here; the shell keeps a second responder on it only to reject a
  // call the handler declined.
  Responder fallback(call.responder.state_);
  const std::string command = call.command;
  const bool handled =
      registrations_.command_handler &&
      registrations_.command_handler(Invoke{.command = std::move(call.command),
                                            .args = *std::move(call.args),
                                            .webview = WebView(app(), call.webview_label),
                                            .responder = std::move(call.responder)});
  if (!handled) fallback.reject(fmt::format("Command {} not found", command));
}

}  // namespace brelm::shell::detail
