/*
 * Implements the page commands that do not touch the menu. Each reads its arguments through the
 * command_arg helpers and checks them. It then calls the shell, and as_command_result turns the
 * shell's error into the text that rejects the page's promise.
 */
#include "src/page/page_commands.hpp"

#include <fmt/format.h>

#include "shell/command_args.hpp"
#include "shell/components/opener.hpp"
#include "src/navigation/last_page.hpp"
#include "src/navigation/link_policy.hpp"

namespace brelm {

namespace {

CommandResult as_command_result(const shell::Result<void>& result) {
  if (!result) return std::unexpected(result.error().message);
  return {};
}

}  // namespace

CommandResult open_url(const shell::Invoke& call) {
  const shell::App& app = call.webview.app();
  const auto text = shell::command_arg_text(call, "url");
  if (!text) return std::unexpected(text.error());
  const auto address = url::Url::parse(*text);
  if (!address) return std::unexpected(std::string(address.error().message()));
  // Only Browser-class addresses are opened. Home-origin and refused addresses are rejected,
  // naming the normalised href.
  if (classify_link(*address) != LinkClass::Browser) {
    return std::unexpected(fmt::format("not opened outside the app: {}", address->href()));
  }
  // The normalised text, never the text as sent: the opener sees what the policy judged.
  return as_command_result(shell::opener_open_url(app, address->href()));
}

CommandResult quit_app(const shell::Invoke& call) {
  const shell::App& app = call.webview.app();
  // The page is saved before exiting so it can be reopened. A failed save is only printed and
  // never stops the quit.
  save_last_page(app);
  app.exit(0);
  return {};
}

CommandResult set_badge(const shell::Invoke& call) {
  const shell::Window window = call.webview.window();
  const auto count = shell::command_arg_optional_int64(call, "count");
  if (!count) return std::unexpected(count.error());
  // An absent, zero or negative count clears the badge: 3 shows 3, while 0 and -2 send no count.
  const bool shown = count->has_value() && **count > 0;
  return as_command_result(window.set_badge_count(shown ? *count : std::nullopt));
}

CommandResult print_page(const shell::Invoke& call) {
  return as_command_result(call.webview.print());
}

}  // namespace brelm
