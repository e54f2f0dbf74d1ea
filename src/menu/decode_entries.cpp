// The entries of a group, named by `kind`, and the native roles.
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "base/json/errors.hpp"
#include "base/json/readers.hpp"
#include "src/menu/decode.hpp"
#include "src/menu/decode_list.hpp"

namespace brelm {

namespace {

using menu_decoding::decode_list;
using menu_decoding::Decoded;

enum class Kind { Item, Separator, Native };
// decode_kind casts the matching index to Kind, so this list must keep the enumerators' order.
constexpr std::array<std::string_view, 3> KIND_NAMES = {"item", "separator", "native"};

// Names are matched as texts only: a number never stands for the position of a name.
Decoded<Kind> decode_kind(const nlohmann::json* value) {
  // The array form passes null for an empty array, so both forms report the missing kind the same
  // way.
  if (value == nullptr) return std::unexpected(json::missing_field("kind"));
  if (!value->is_string()) return std::unexpected(json::invalid_type(*value, "variant identifier"));
  const auto& name = value->get_ref<const std::string&>();
  for (std::size_t i = 0; i < KIND_NAMES.size(); ++i) {
    if (name == KIND_NAMES[i]) return static_cast<Kind>(i);
  }
  // Names compare exactly, case included, and the error lists the accepted names.
  return std::unexpected(json::unknown_variant(name, KIND_NAMES));
}

Decoded<NativeRole> role_named(std::string_view name) {
  for (std::size_t i = 0; i < NATIVE_ROLE_NAMES.size(); ++i) {
    // The index is cast to NativeRole, so NATIVE_ROLE_NAMES must follow that enumeration's order.
    if (name == NATIVE_ROLE_NAMES[i]) return static_cast<NativeRole>(i);
  }
  return std::unexpected(json::unknown_variant(name, NATIVE_ROLE_NAMES));
}

// The object's members other than `kind`, visited in byte order of their names (accel, id,
// label); missing required fields are reported afterwards, id before label.
Decoded<Entry> item_from_object(const nlohmann::json& object) {
  std::optional<std::string> id;
  std::optional<std::string> label;
  std::optional<std::string> accel;
  // Members other than accel, id and label, kind among them, are skipped, not rejected.
  for (auto member = object.begin(); member != object.end(); ++member) {
    const std::string& name = member.key();
    if (name == "accel") {
      // A null accel is accepted and reads as none, the same as leaving it out.
      auto decoded = json::read_optional_string(&member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      accel = std::move(*decoded);
    } else if (name == "id" || name == "label") {
      auto decoded = json::read_string(member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      (name == "id" ? id : label) = std::move(*decoded);
    }
  }
  if (!id) return std::unexpected(json::missing_field("id"));
  if (!label) return std::unexpected(json::missing_field("label"));
  return Entry{
      Entry::Item{.id = std::move(*id), .label = std::move(*label), .accel = std::move(accel)}};
}

Decoded<Entry> native_from_object(const nlohmann::json& object) {
  std::optional<NativeRole> role;
  std::optional<std::string> label;
  for (auto member = object.begin(); member != object.end(); ++member) {
    const std::string& name = member.key();
    // Only role is required here: a null or absent label leaves none.
    if (name == "label") {
      auto decoded = json::read_optional_string(&member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      label = std::move(*decoded);
    } else if (name == "role") {
      auto decoded = decode_native_role(member.value());
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      role = *decoded;
    }
  }
  if (!role) return std::unexpected(json::missing_field("role"));
  return Entry{Entry::Native{.role = *role, .label = std::move(label)}};
}

// The kind is settled first, so a wrong kind is reported before anything else of the entry.
Decoded<Entry> entry_from_object(const nlohmann::json& object) {
  // A wrong or missing kind is reported before any other field of the entry.
  const auto kind = decode_kind(json::member(object, "kind"));
  if (!kind) return std::unexpected(kind.error());
  switch (*kind) {
    case Kind::Item:
      return item_from_object(object);
    case Kind::Separator:
      // The object form ignores any other members of a separator, while the array form rejects
      // extra elements.
      return Entry{Entry::Separator{}};
    case Kind::Native:
      return native_from_object(object);
  }
  std::unreachable();
}

// [id, label, accel?] after the name.
Decoded<Entry> item_from_fields(const nlohmann::json& array) {
  constexpr std::string_view kExpected = "struct variant Entry::Item with 3 elements";
  // decode_kind already read array[0], so the array has at least one element and this cannot wrap
  // below zero. For ["item","a"], fields is 1: the id is read, then the missing label gives
  // invalid_length(1).
  const std::size_t fields = array.size() - 1;
  if (fields < 1) return std::unexpected(json::invalid_length(0, kExpected));
  auto id = json::read_string(array[1]);
  if (!id) return std::unexpected(std::move(id.error()));
  if (fields < 2) return std::unexpected(json::invalid_length(1, kExpected));
  auto label = json::read_string(array[2]);
  if (!label) return std::unexpected(std::move(label.error()));
  std::optional<std::string> accel;
  // The accel is optional: ["item","a","b"] and ["item","a","b",null] both give no accel.
  if (fields > 2) {
    auto decoded = json::read_optional_string(&array[3]);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    accel = std::move(*decoded);
  }
  // Checked only after the accel is read, so a bad accel is reported first.
  // ["item","a","b",null,1] has 4 fields and gives invalid_length(4).
  if (fields > 3) return std::unexpected(json::invalid_length(fields, "3 elements in sequence"));
  return Entry{
      Entry::Item{.id = std::move(*id), .label = std::move(*label), .accel = std::move(accel)}};
}

// [role, label?] after the name.
Decoded<Entry> native_from_fields(const nlohmann::json& array) {
  // Non-empty for the same reason as in item_from_fields; ["native"] gives invalid_length(0).
  const std::size_t fields = array.size() - 1;
  if (fields < 1) {
    return std::unexpected(json::invalid_length(0, "struct variant Entry::Native with 2 elements"));
  }
  const auto role = decode_native_role(array[1]);
  if (!role) return std::unexpected(role.error());
  std::optional<std::string> label;
  if (fields > 1) {
    auto decoded = json::read_optional_string(&array[2]);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    label = std::move(*decoded);
  }
  // A role, a label and one more value make 3 fields, reported as invalid_length(3).
  if (fields > 2) return std::unexpected(json::invalid_length(fields, "2 elements in sequence"));
  return Entry{Entry::Native{.role = *role, .label = std::move(label)}};
}

// The first element names the kind; the others give the fields in declaration order.
Decoded<Entry> entry_from_array(const nlohmann::json& array) {
  // An empty array reaches decode_kind as null and gives missing_field("kind").
  const auto kind = decode_kind(array.empty() ? nullptr : &array[0]);
  if (!kind) return std::unexpected(kind.error());
  switch (*kind) {
    case Kind::Item:
      return item_from_fields(array);
    case Kind::Separator:
      // Only a lone ["separator"] is accepted; ["separator", x] gives invalid_length(1).
      if (array.size() > 1) {
        return std::unexpected(json::invalid_length(array.size() - 1, "0 elements in sequence"));
      }
      return Entry{Entry::Separator{}};
    case Kind::Native:
      return native_from_fields(array);
  }
  std::unreachable();
}

Decoded<Entry> decode_entry(const nlohmann::json& value) {
  if (value.is_object()) return entry_from_object(value);
  if (value.is_array()) return entry_from_array(value);
  // Strings, numbers, booleans and null land here; the message names the object form even though
  // arrays are accepted too.
  return std::unexpected(json::invalid_type(value, "internally tagged enum Entry"));
}

}  // namespace

std::expected<std::vector<Entry>, std::string> decode_entry_list(const nlohmann::json& items) {
  // The first failing entry ends the list, and its detail does not say which entry it was.
  return decode_list<Entry>(items, decode_entry);
}

std::expected<NativeRole, std::string> decode_native_role(const nlohmann::json& role) {
  if (role.is_string()) return role_named(role.get_ref<const std::string&>());
  if (role.is_object()) {
    // {} and objects with two or more members are refused before any name is looked at.
    if (role.size() != 1) {
      return std::unexpected(json::invalid_value_text("map", "map with a single key"));
    }
    const auto only = role.begin();
    const auto named = role_named(only.key());
    // An unknown name is reported before its value is checked.
    if (!named) return named;
    const nlohmann::json& unit = only.value();
    // For a role name r, {r: null} and {r: {}} are accepted; {r: 1} or {r: []} gives invalid_type
    // "unit".
    if (!unit.is_null() && !(unit.is_object() && unit.empty())) {
      return std::unexpected(json::invalid_type(unit, "unit"));
    }
    return named;
  }
  return std::unexpected(json::invalid_type(role, "string or map"));
}

}  // namespace brelm
