#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/invoke.hpp"
#include "src/menu/menu_model.hpp"

// Reading set_menu's arguments into the menu model. Decoding is structural only: JSON types,
// member names, the names of the alternatives and of the native roles. Counts, lengths and texts
// are left to set_menu's rules.
namespace brelm {

// Both arguments of set_menu; a `dock` that is missing or null is an empty list.
struct SetMenuArguments {
  std::vector<MenuGroup> menus;
  std::vector<DockEntry> dock;
};

// `menus` and then `dock`, as decode_menus_arg and decode_dock_arg read them: the first failure is
// the one answered, and `dock` is not read after `menus` failed.
std::expected<SetMenuArguments, std::string> decode_set_menu_args(const shell::Invoke& call);

// The same, when the arguments were read from a text (shell::JsonArgs::document) and hold only
// what a page writes: objects whose fields have their own types, each given once, and `kind` and
// `role` as names. None for anything else, which the careful decoders judge and word; where both
// read the arguments, they read the same values.
std::optional<SetMenuArguments> decode_plain_set_menu_args(const shell::Invoke& call);

// `menus`, required. A failure is the argument error the page receives:
// "invalid args `menus` for command `set_menu`: <detail>".
std::expected<std::vector<MenuGroup>, std::string> decode_menus_arg(const shell::Invoke& call);

// `dock`: none when it is missing or null. A failure is the argument error for `dock`.
std::expected<std::optional<std::vector<DockEntry>>, std::string> decode_dock_arg(
    const shell::Invoke& call);

// One group's `items`; a failure is the bare detail, which the argument error then carries.
std::expected<std::vector<Entry>, std::string> decode_entry_list(const nlohmann::json& items);

// A native entry's `role`: a name, or an object whose one member is a name with null or {}.
std::expected<NativeRole, std::string> decode_native_role(const nlohmann::json& role);

}  // namespace brelm
