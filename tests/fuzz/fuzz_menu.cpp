// set_menu's decoding of `menus` and `dock` and the rules it checks them by, fed the arguments as
// the bridge hands them over. Every text the page may receive is valid UTF-8, argument errors name
// their key, decoded values pass the rules or fail them with a text, and the quick reading of a
// text decodes only what the careful decoders accept, to the same values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/utf8.hpp"
#include "shell/command_args.hpp"
#include "src/menu/decode.hpp"
#include "src/menu/menu_rules.hpp"
#include "tests/fuzz/page_call.hpp"

namespace {

using brelm::fuzz::require;
namespace shell = brelm::shell;

void require_text(const std::string& text) {
  require(!text.empty() && brelm::text::is_valid_utf8(text));
}

void require_argument_error(const std::string& error, std::string_view key) {
  require_text(error);
  require(error.starts_with(shell::invalid_args(key, "set_menu", "")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const shell::Invoke call = brelm::fuzz::page_call("set_menu", data, size);

  auto groups = brelm::decode_menus_arg(call);
  if (!groups) require_argument_error(groups.error(), "menus");
  const auto dock = brelm::decode_dock_arg(call);
  if (!dock) require_argument_error(dock.error(), "dock");
  if (const auto plain = brelm::decode_plain_set_menu_args(call)) {
    require(groups && dock && plain->menus == *groups &&
            plain->dock == dock->value_or(std::vector<brelm::DockEntry>{}));
  }

  if (groups) {
    if (const auto valid = brelm::validate_menu_groups(*groups); !valid)
      require_text(valid.error());
    for (brelm::MenuGroup& group : *groups) {
      brelm::strip_update_items(group.items);
      for (const brelm::Entry& entry : group.items) {
        const auto* item = std::get_if<brelm::Entry::Item>(&entry.value);
        require(item == nullptr || item->id != brelm::CHECK_UPDATES_ID);
      }
    }
  }
  if (dock && *dock) {
    if (const auto valid = brelm::validate_dock_entries(**dock); !valid)
      require_text(valid.error());
  }
  return 0;
}
