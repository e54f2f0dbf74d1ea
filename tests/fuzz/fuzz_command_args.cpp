// The readers of a page call's named arguments (open_url's `url`, set_badge's `count`), fed the
// arguments as the bridge hands them over: a JSON value, or raw bytes when the text is no JSON.
// Every failure is the argument error for that key and command, in valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text/utf8.hpp"
#include "shell/command_args.hpp"
#include "tests/fuzz/page_call.hpp"

namespace {

using brelm::fuzz::require;
namespace shell = brelm::shell;

template <class T>
void require_argument_error(const std::expected<T, std::string>& read, std::string_view key,
                            std::string_view command) {
  if (read) return;
  require(read.error().starts_with(shell::invalid_args(key, command, "")));
  require(brelm::text::is_valid_utf8(read.error()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const shell::Invoke open_url = brelm::fuzz::page_call("open_url", data, size);
  const auto url = shell::command_arg_text(open_url, "url");
  require_argument_error(url, "url", "open_url");
  if (url) require(brelm::text::is_valid_utf8(*url));

  const shell::Invoke set_badge = brelm::fuzz::page_call("set_badge", data, size);
  require_argument_error(shell::command_arg_optional_int64(set_badge, "count"), "count",
                         "set_badge");
  return 0;
}
