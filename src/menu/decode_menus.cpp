// The two arguments of set_menu, and the records given either as objects or as arrays of fields.
#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "base/json/errors.hpp"
#include "base/json/readers.hpp"
#include "shell/command_args.hpp"
#include "src/menu/decode.hpp"
#include "src/menu/decode_list.hpp"

namespace brelm {

namespace {

using menu_decoding::decode_list;
using menu_decoding::Decoded;

// Members are visited in the order the JSON value keeps them, ascending byte order of the names,
// so when two fields are wrong the one with the smaller name is reported. Required fields that did
// not appear are reported after the last member, in the order the record declares them.
Decoded<MenuGroup> group_from_object(const nlohmann::json& object) {
  std::optional<std::string> label;
  std::optional<std::string> role;
  std::optional<std::vector<Entry>> items;
  // Members are decoded as they are met. Because items sorts before label, a bad entry in items is
  // reported even when label is also wrong or missing.
  for (auto member = object.begin(); member != object.end(); ++member) {
    const std::string& name = member.key();
    if (name == "items") {
      auto decoded = decode_entry_list(member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      items = std::move(*decoded);
    } else if (name == "label") {
      auto decoded = json::read_string(member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      label = std::move(*decoded);
    } else if (name == "role") {
      // A null role is accepted and reads as none, the same as leaving it out.
      auto decoded = json::read_optional_string(&member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      role = std::move(*decoded);
    }
  }
  // When both are missing, only label is reported.
  if (!label) return std::unexpected(json::missing_field("label"));
  if (!items) return std::unexpected(json::missing_field("items"));
  return MenuGroup{.label = std::move(*label), .role = std::move(role), .items = std::move(*items)};
}

// [label, role, items]. A missing role counts as none, so a lone label lacks the items (field 2).
Decoded<MenuGroup> group_from_array(const nlohmann::json& array) {
  constexpr std::string_view kExpected = "struct MenuGroup with 3 elements";
  // An empty array reports 0 elements.
  if (array.empty()) return std::unexpected(json::invalid_length(0, kExpected));
  auto label = json::read_string(array[0]);
  if (!label) return std::unexpected(std::move(label.error()));
  std::optional<std::string> role;
  if (array.size() > 1) {
    auto decoded = json::read_optional_string(&array[1]);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    role = std::move(*decoded);
  }
  // For example, ["File", null] stops here with invalid_length(2), while ["File", null, []] gives
  // a group with no entries.
  if (array.size() < 3) return std::unexpected(json::invalid_length(2, kExpected));
  auto items = decode_entry_list(array[2]);
  if (!items) return std::unexpected(std::move(items.error()));
  // Extra elements are reported only after items decoded, with the full array size: a 4-element
  // array gives invalid_length(4).
  if (array.size() > 3) {
    return std::unexpected(json::invalid_length(array.size(), "fewer elements in array"));
  }
  return MenuGroup{.label = std::move(*label), .role = std::move(role), .items = std::move(*items)};
}

Decoded<MenuGroup> decode_menu_group(const nlohmann::json& value) {
  if (value.is_object()) return group_from_object(value);
  if (value.is_array()) return group_from_array(value);
  // Strings, numbers, booleans and null are refused.
  return std::unexpected(json::invalid_type(value, "struct MenuGroup"));
}

Decoded<DockEntry> dock_entry_from_object(const nlohmann::json& object) {
  std::optional<std::string> id;
  std::optional<std::string> label;
  for (auto member = object.begin(); member != object.end(); ++member) {
    // Each known key is mapped to its field, and other keys are skipped. Both fields are required
    // strings, so a null id or label is an error.
    std::optional<std::string>* field = member.key() == "id"      ? &id
                                        : member.key() == "label" ? &label
                                                                  : nullptr;
    if (field == nullptr) continue;
    auto decoded = json::read_string(member.value());
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    *field = std::move(*decoded);
  }
  // When both are missing, only id is reported.
  if (!id) return std::unexpected(json::missing_field("id"));
  if (!label) return std::unexpected(json::missing_field("label"));
  return DockEntry{.id = std::move(*id), .label = std::move(*label)};
}

// [id, label].
Decoded<DockEntry> dock_entry_from_array(const nlohmann::json& array) {
  constexpr std::string_view kExpected = "struct DockEntry with 2 elements";
  if (array.empty()) return std::unexpected(json::invalid_length(0, kExpected));
  auto id = json::read_string(array[0]);
  if (!id) return std::unexpected(std::move(id.error()));
  // ["a"] gives invalid_length(1).
  if (array.size() < 2) return std::unexpected(json::invalid_length(1, kExpected));
  auto label = json::read_string(array[1]);
  if (!label) return std::unexpected(std::move(label.error()));
  // ["a","b","c"] gives invalid_length(3), the full size, unlike entry arrays, which count the
  // fields after the kind.
  if (array.size() > 2) {
    return std::unexpected(json::invalid_length(array.size(), "fewer elements in array"));
  }
  return DockEntry{.id = std::move(*id), .label = std::move(*label)};
}

Decoded<DockEntry> decode_dock_entry(const nlohmann::json& value) {
  if (value.is_object()) return dock_entry_from_object(value);
  if (value.is_array()) return dock_entry_from_array(value);
  return std::unexpected(json::invalid_type(value, "struct DockEntry"));
}

}  // namespace

std::expected<std::vector<MenuGroup>, std::string> decode_menus_arg(const shell::Invoke& call) {
  constexpr std::string_view kKey = "menus";
  // A failure of command_arg itself is passed on as it is; an absent key comes back as an empty
  // optional.
  const auto argument = shell::command_arg(call, kKey);
  if (!argument) return std::unexpected(argument.error());
  // A missing menus is an error, unlike a missing dock.
  if (!*argument) {
    return std::unexpected(shell::invalid_args(
        kKey, call.command, fmt::format("command {} missing required key {}", call.command, kKey)));
  }
  auto groups = decode_list<MenuGroup>(**argument, decode_menu_group);
  // The element's bare detail is wrapped into the argument error for menus.
  if (!groups) return std::unexpected(shell::invalid_args(kKey, call.command, groups.error()));
  return groups;
}

std::expected<std::optional<std::vector<DockEntry>>, std::string> decode_dock_arg(
    const shell::Invoke& call) {
  constexpr std::string_view kKey = "dock";
  const auto argument = shell::command_arg(call, kKey);
  if (!argument) return std::unexpected(argument.error());
  // The caller turns this none into an empty dock list.
  if (!*argument || (*argument)->is_null()) return std::nullopt;
  auto entries = decode_list<DockEntry>(**argument, decode_dock_entry);
  if (!entries) return std::unexpected(shell::invalid_args(kKey, call.command, entries.error()));
  return std::move(*entries);
}

std::expected<SetMenuArguments, std::string> decode_set_menu_args(const shell::Invoke& call) {
  // The plain decoder runs first; only when it declines do the careful decoders run, and they
  // alone produce the error text.
  if (auto plain = decode_plain_set_menu_args(call)) return *std::move(plain);
  auto menus = decode_menus_arg(call);
  if (!menus) return std::unexpected(std::move(menus.error()));
  // dock is read only when menus succeeded, so a bad menus hides any fault in dock.
  auto dock = decode_dock_arg(call);
  if (!dock) return std::unexpected(std::move(dock.error()));
  // A missing or null dock becomes an empty list, so an empty list reaching the Dock code clears
  // its menu.
  return SetMenuArguments{.menus = *std::move(menus),
                          .dock = std::move(*dock).value_or(std::vector<DockEntry>{})};
}

}  // namespace brelm
