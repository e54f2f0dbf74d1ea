// set_menu's arguments as a page writes them, read straight from simdjson's reading of the page's
// text: for the largest bar, making the nlohmann value that decode_menus_arg and decode_dock_arg
// read took longer than everything else the command does. Anything this reading is not sure of it
// leaves to those two, which judge and word every text.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json/document.hpp"
#include "src/menu/decode.hpp"

namespace brelm {

namespace {

using simdjson::dom::element;

template <std::size_t N>
using Fields = std::array<std::optional<element>, N>;

// The members of `value` named in `names`, by name; none when `value` is not an object or one of
// the names repeats, since the careful reader keeps the last of a repeated name and would word
// the failures in another order.
template <std::size_t N>
std::optional<Fields<N>> fields_of(element value, const std::array<std::string_view, N>& names) {
  simdjson::dom::object members;
  if (value.get_object().get(members) != simdjson::SUCCESS) return std::nullopt;
  Fields<N> fields;
  for (const simdjson::dom::key_value_pair member : members) {
    for (std::size_t i = 0; i < N; ++i) {
      if (member.key != names[i]) continue;
      if (fields[i]) return std::nullopt;
      fields[i] = member.value;
    }
  }
  return fields;
}

std::optional<std::string> text(const std::optional<element>& value) {
  std::string_view read;
  if (!value || value->get_string().get(read) != simdjson::SUCCESS) return std::nullopt;
  return std::string(read);
}

// A field that may be absent or null: the outer none means the field cannot be read here.
std::optional<std::optional<std::string>> optional_text(const std::optional<element>& value) {
  if (!value || value->is_null()) return std::optional<std::string>();
  auto read = text(value);
  if (!read) return std::nullopt;
  return read;
}

std::optional<NativeRole> role_named(const std::optional<element>& value) {
  std::string_view name;
  if (!value || value->get_string().get(name) != simdjson::SUCCESS) return std::nullopt;
  for (std::size_t i = 0; i < NATIVE_ROLE_NAMES.size(); ++i) {
    if (name == NATIVE_ROLE_NAMES[i]) return static_cast<NativeRole>(i);
  }
  return std::nullopt;
}

template <class T, class ReadOne>
std::optional<std::vector<T>> list_of(element value, ReadOne read_one) {
  simdjson::dom::array elements;
  if (value.get_array().get(elements) != simdjson::SUCCESS) return std::nullopt;
  std::vector<T> list;
  list.reserve(elements.size());
  for (const element one : elements) {
    auto read = read_one(one);
    if (!read) return std::nullopt;
    list.push_back(*std::move(read));
  }
  return list;
}

std::optional<Entry> entry_of(element value) {
  enum { Kind, Id, Label, Accel, Role };
  const auto fields =
      fields_of(value, std::to_array<std::string_view>({"kind", "id", "label", "accel", "role"}));
  if (!fields) return std::nullopt;
  const auto kind = text((*fields)[Kind]);
  if (kind == "item") {
    auto id = text((*fields)[Id]);
    auto label = text((*fields)[Label]);
    auto accel = optional_text((*fields)[Accel]);
    if (!id || !label || !accel) return std::nullopt;
    return Entry{
        Entry::Item{.id = *std::move(id), .label = *std::move(label), .accel = *std::move(accel)}};
  }
  if (kind == "separator") return Entry{Entry::Separator{}};
  if (kind == "native") {
    const auto role = role_named((*fields)[Role]);
    auto label = optional_text((*fields)[Label]);
    if (!role || !label) return std::nullopt;
    return Entry{Entry::Native{.role = *role, .label = *std::move(label)}};
  }
  return std::nullopt;
}

std::optional<MenuGroup> group_of(element value) {
  enum { Label, Role, Items };
  const auto fields = fields_of(value, std::to_array<std::string_view>({"label", "role", "items"}));
  if (!fields || !(*fields)[Items]) return std::nullopt;
  auto label = text((*fields)[Label]);
  auto role = optional_text((*fields)[Role]);
  auto items = list_of<Entry>(*(*fields)[Items], entry_of);
  if (!label || !role || !items) return std::nullopt;
  return MenuGroup{
      .label = *std::move(label), .role = *std::move(role), .items = *std::move(items)};
}

std::optional<DockEntry> dock_entry_of(element value) {
  enum { Id, Label };
  const auto fields = fields_of(value, std::to_array<std::string_view>({"id", "label"}));
  if (!fields) return std::nullopt;
  auto id = text((*fields)[Id]);
  auto label = text((*fields)[Label]);
  if (!id || !label) return std::nullopt;
  return DockEntry{.id = *std::move(id), .label = *std::move(label)};
}

}  // namespace

std::optional<SetMenuArguments> decode_plain_set_menu_args(const shell::Invoke& call) {
  const auto* arguments = std::get_if<shell::JsonArgs>(&call.args);
  const json::Document* document = arguments != nullptr ? arguments->document() : nullptr;
  if (document == nullptr) return std::nullopt;
  enum { Menus, Dock };
  const auto fields =
      fields_of(document->root(), std::to_array<std::string_view>({"menus", "dock"}));
  if (!fields || !(*fields)[Menus]) return std::nullopt;
  auto menus = list_of<MenuGroup>(*(*fields)[Menus], group_of);
  if (!menus) return std::nullopt;
  const std::optional<element>& dock = (*fields)[Dock];
  if (!dock || dock->is_null()) return SetMenuArguments{.menus = *std::move(menus), .dock = {}};
  auto entries = list_of<DockEntry>(*dock, dock_entry_of);
  if (!entries) return std::nullopt;
  return SetMenuArguments{.menus = *std::move(menus), .dock = *std::move(entries)};
}

}  // namespace brelm
