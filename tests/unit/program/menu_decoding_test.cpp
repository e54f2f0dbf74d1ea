/*
 * Checks how `set_menu` arguments are decoded into `MenuGroup` and `DockEntry` lists. Refusals go
 * through `set_menu_answer`, which must answer with the argument error naming the key and the
 * detail, and must leave the installed bar as it was. Accepted forms are decoded from parsed JSON
 * by `decode_menus_arg` and `decode_dock_arg`, then from the same text by `decode_set_menu_args`,
 * and all must agree. Groups, entries and dock entries may be objects or arrays in field order,
 * and native roles a name or a single-key map.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.hpp"
#include "src/menu/decode.hpp"

namespace brelm {
namespace {

// The native role wire names, in the order the refusal messages list them.
constexpr const char* kAllRoles =
    "one of `about`, `services`, `hide`, `hideOthers`, `showAll`, `undo`, `redo`, `cut`, `copy`, "
    "`paste`, `selectAll`, `minimize`, `zoom`, `fullscreen`, `bringAllToFront`, `closeWindow`";

// A group holding one entry, as the `menus` argument.
std::string menus_with_entry(const std::string& entry) {
  return R"({"menus": [{"label": "File", "items": [)" + entry + "]}]}";
}
// The role is spliced in as raw JSON, so a string has to bring its own quotes.
std::string menus_with_role(const std::string& role) {
  return menus_with_entry(R"({"kind": "native", "role": )" + role + "}");
}
// The menus here are valid, so any error comes from `dock`.
std::string valid_menus_and_dock(const std::string& dock) {
  return R"({"menus": [{"label": "File", "items": []}], "dock": )" + dock + "}";
}

// One refused argument text, the key its answer must name, and the detail after that key.
struct Refusal {
  std::string arguments;
  std::string key;  // menus or dock
  std::string detail;
};

TEST_F(MenuTest, ArgumentsThatCannotBeDecodedAnswerTheArgumentError) {
  // Traced against the ordering rules: in `{"label": 7, "items": [...]}`, `items` sorts before
  // `label`, so the bad kind is answered rather than the numeric label. In `{"role": 1, "label":
  // 2.5}`, `label` comes first. In item objects `id` precedes `label`, so an id of true is
  // answered. A top-level array has no keys, so it reads as missing `menus`. Array entries count
  // their length after the kind, so `["item"]` has length 0.
  const Refusal cases[] = {
      // The arguments and the lists.
      {"{}", "menus", "command set_menu missing required key menus"},
      {R"([{"label": "File", "items": []}])", "menus",
       "command set_menu missing required key menus"},
      {R"({"menus": null})", "menus", "invalid type: null, expected a sequence"},
      {R"({"menus": {"label": "File"}})", "menus", "invalid type: map, expected a sequence"},
      {R"({"menus": [{"label": "File", "items": {}}]})", "menus",
       "invalid type: map, expected a sequence"},
      {valid_menus_and_dock("{}"), "dock", "invalid type: map, expected a sequence"},
      {valid_menus_and_dock("true"), "dock", "invalid type: boolean `true`, expected a sequence"},
      // Groups, as objects: members in byte order of their names, then missing fields.
      {R"({"menus": ["File"]})", "menus",
       R"(invalid type: string "File", expected struct MenuGroup)"},
      {R"({"menus": [{"label": "File"}]})", "menus", "missing field `items`"},
      {R"({"menus": [{}]})", "menus", "missing field `label`"},
      {R"({"menus": [{"label": 7, "items": [{"kind": "Item"}]}]})", "menus",
       "unknown variant `Item`, expected one of `item`, `separator`, `native`"},
      {R"({"menus": [{"role": 1, "label": 2.5, "items": []}]})", "menus",
       "invalid type: floating point `2.5`, expected a string"},
      {R"({"menus": [{"label": "File", "role": 1, "items": []}]})", "menus",
       "invalid type: integer `1`, expected a string"},
      {R"({"menus": ["a\"b\\c\t"]})", "menus",
       R"(invalid type: string "a\"b\\c\t", expected struct MenuGroup)"},
      // Groups, as arrays of label, role and items.
      {R"({"menus": [["File", null, [], 1]]})", "menus",
       "invalid length 4, expected fewer elements in array"},
      {R"({"menus": [["File"]]})", "menus",
       "invalid length 2, expected struct MenuGroup with 3 elements"},
      {R"({"menus": [["File", null]]})", "menus",
       "invalid length 2, expected struct MenuGroup with 3 elements"},
      {R"({"menus": [[]]})", "menus",
       "invalid length 0, expected struct MenuGroup with 3 elements"},
      {R"({"menus": [[false, null, [], 1]]})", "menus",
       "invalid type: boolean `false`, expected a string"},
      // Entries: the kind first.
      {menus_with_entry(R"({"id": "open"})"), "menus", "missing field `kind`"},
      {menus_with_entry("[]"), "menus", "missing field `kind`"},
      {menus_with_entry(R"({"kind": "Item", "id": 5})"), "menus",
       "unknown variant `Item`, expected one of `item`, `separator`, `native`"},
      {menus_with_entry(R"({"kind": 0})"), "menus",
       "invalid type: integer `0`, expected variant identifier"},
      {menus_with_entry("[null]"), "menus", "invalid type: null, expected variant identifier"},
      {menus_with_entry(R"("separator")"), "menus",
       R"(invalid type: string "separator", expected internally tagged enum Entry)"},
      {menus_with_entry("-1"), "menus",
       "invalid type: integer `-1`, expected internally tagged enum Entry"},
      // Items as objects: accel, id, label in that order; id missing before label.
      {menus_with_entry(R"({"kind": "item", "id": "open"})"), "menus", "missing field `label`"},
      {menus_with_entry(R"({"kind": "item"})"), "menus", "missing field `id`"},
      {menus_with_entry(R"({"kind": "item", "label": 1, "id": true})"), "menus",
       "invalid type: boolean `true`, expected a string"},
      {menus_with_entry(R"({"kind": "item", "label": 1, "id": "x", "accel": ["Q"]})"), "menus",
       "invalid type: sequence, expected a string"},
      // Entries as arrays.
      {menus_with_entry(R"(["item"])"), "menus",
       "invalid length 0, expected struct variant Entry::Item with 3 elements"},
      {menus_with_entry(R"(["item", "open"])"), "menus",
       "invalid length 1, expected struct variant Entry::Item with 3 elements"},
      {menus_with_entry(R"(["item", "open", "Open", "CmdOrCtrl+O", 1])"), "menus",
       "invalid length 4, expected 3 elements in sequence"},
      {menus_with_entry(R"(["separator", 1])"), "menus",
       "invalid length 1, expected 0 elements in sequence"},
      {menus_with_entry(R"(["native"])"), "menus",
       "invalid length 0, expected struct variant Entry::Native with 2 elements"},
      {menus_with_entry(R"(["native", "copy", "Copy", 1])"), "menus",
       "invalid length 3, expected 2 elements in sequence"},
      {menus_with_entry(R"(["native", "Copy"])"), "menus",
       std::string("unknown variant `Copy`, expected ") + kAllRoles},
      // Native roles.
      {menus_with_role(R"("About")"), "menus",
       std::string("unknown variant `About`, expected ") + kAllRoles},
      {menus_with_role(R"({"About": null})"), "menus",
       std::string("unknown variant `About`, expected ") + kAllRoles},
      {menus_with_role(R"({"about": null, "copy": null})"), "menus",
       "invalid value: map, expected map with a single key"},
      {menus_with_role("{}"), "menus", "invalid value: map, expected map with a single key"},
      {menus_with_role(R"({"about": 1})"), "menus", "invalid type: integer `1`, expected unit"},
      {menus_with_role(R"({"about": {"x": 1}})"), "menus", "invalid type: map, expected unit"},
      {menus_with_role("3"), "menus", "invalid type: integer `3`, expected string or map"},
      {menus_with_role("null"), "menus", "invalid type: null, expected string or map"},
      {menus_with_entry(R"({"kind": "native", "label": "Copy"})"), "menus", "missing field `role`"},
      {menus_with_entry(R"({"kind": "native", "label": 1, "role": "Copy"})"), "menus",
       "invalid type: integer `1`, expected a string"},
      // Dock entries.
      {valid_menus_and_dock(R"([{"label": "New"}])"), "dock", "missing field `id`"},
      {valid_menus_and_dock(R"([{"id": "new"}])"), "dock", "missing field `label`"},
      {valid_menus_and_dock(R"([{"id": 1, "label": 2}])"), "dock",
       "invalid type: integer `1`, expected a string"},
      {valid_menus_and_dock(R"(["new"])"), "dock",
       R"(invalid type: string "new", expected struct DockEntry)"},
      {valid_menus_and_dock(R"([["new"]])"), "dock",
       "invalid length 1, expected struct DockEntry with 2 elements"},
      {valid_menus_and_dock(R"([[]])"), "dock",
       "invalid length 0, expected struct DockEntry with 2 elements"},
      {valid_menus_and_dock(R"([["new", "New", "x"]])"), "dock",
       "invalid length 3, expected fewer elements in array"},
      // The first failure is the one answered: `menus` before `dock`, the first bad group, and a
      // bad `dock` before any rule of `menus`.
      {R"({"menus": [{"label": 1, "items": []}], "dock": {}})", "menus",
       "invalid type: integer `1`, expected a string"},
      {R"({"menus": [{"items": []}, {"label": 1, "items": []}]})", "menus",
       "missing field `label`"},
      {R"({"menus": [], "dock": 5})", "dock", "invalid type: integer `5`, expected a sequence"},
  };
  // Copied before any call, so the last check can compare the bar after every refusal.
  const auto bar_before = installed_bar();
  for (const Refusal& c : cases) {
    // The whole answer must match exactly: the formatted argument error with the case's key and
    // detail.
    EXPECT_EQ(set_menu_answer(c.arguments),
              fmt::format("invalid args `{}` for command `set_menu`: {}", c.key, c.detail))
        << c.arguments;
  }
  EXPECT_EQ(installed_bar(), bar_before) << "no refused call changes the menu bar";
}

TEST_F(MenuTest, BytesAreRefusedForMenusFirst) {
  // A bytes payload is refused on `menus`, the first key read, so `dock` is never reached.
  const auto answer = call_set_menu(shell::Bytes{1, 2, 3});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(
      answer.value,
      "invalid args `menus` for command `set_menu`: command set_menu expected a value for key "
      "menus but the IPC call used a bytes payload");
}

// These helpers build entries as decoding yields them, with `accel` and a native label defaulting
// to none.
Entry item(std::string id, std::string label, std::optional<std::string> accel = std::nullopt) {
  return Entry{
      Entry::Item{.id = std::move(id), .label = std::move(label), .accel = std::move(accel)}};
}
Entry native(NativeRole role, std::optional<std::string> label = std::nullopt) {
  return Entry{Entry::Native{.role = role, .label = std::move(label)}};
}
Entry separator() {
  return Entry{Entry::Separator{}};
}

// One accepted argument text and the menus and dock it must give; `dock` is none when it is absent
// or null.
struct Decoding {
  std::string arguments;
  std::vector<MenuGroup> menus;
  std::optional<std::vector<DockEntry>> dock;
};

// Accepted arguments must decode with each label, id, accel and role text unchanged, whatever
// whitespace or odd value it holds.
TEST_F(MenuTest, DecodingKeepsEveryTextAsSent) {
  // A single File group with the given items and role.
  const auto file = [](std::vector<Entry> items, std::optional<std::string> role = std::nullopt) {
    return std::vector<MenuGroup>{
        MenuGroup{.label = "File", .role = std::move(role), .items = std::move(items)}};
  };
  // The cases show that a repeated key keeps its last value, and unknown members such as note,
  // other or x are ignored. Role text such as Bogus is kept, not judged, and `cmd+` stays as
  // `accel`. A separator ignores extra fields, and a null `accel` or label counts as none. A role
  // may be a name or a single-key map holding null or an empty object.
  const Decoding cases[] = {
      {R"({"menus": [], "dock": null})", {}, std::nullopt},
      // A name given twice keeps its last value.
      {R"({"menus": [{"label": "Edit", "items": []}], "menus": [{"label": "File", "items": []}]})",
       file({}), std::nullopt},
      {menus_with_entry(R"({"kind": "item", "id": "a", "label": "X", "label": "A"})"),
       file({item("a", "A")}), std::nullopt},
      {R"({"menus": [{"label": "File", "role": null, "items": [], "note": 1}]})", file({}),
       std::nullopt},
      {R"({"menus": [["File", null, []]], "other": 1})", file({}), std::nullopt},
      {R"({"menus": [["File", "help", []]]})", file({}, "help"), std::nullopt},
      {R"({"menus": [["File", "Bogus", []]]})", file({}, "Bogus"), std::nullopt},
      {R"({"menus": [{"label": "   ", "items": [{"kind": "item", "id": "", "label": " x "}]}]})",
       {MenuGroup{.label = "   ", .role = std::nullopt, .items = {item("", " x ")}}},
       std::nullopt},
      {menus_with_entry(R"({"kind": "item", "id": "a", "label": "A", "accel": null, "x": [1]})"),
       file({item("a", "A")}), std::nullopt},
      {menus_with_entry(R"({"kind": "item", "id": "a", "label": "A", "accel": "cmd+"})"),
       file({item("a", "A", "cmd+")}), std::nullopt},
      {menus_with_entry(R"({"kind": "separator", "id": 5, "label": null})"), file({separator()}),
       std::nullopt},
      {menus_with_entry(R"(["item", "a", "A"], ["item", "b", "B", null], ["item", "c", "C", "Q"])"),
       file({item("a", "A"), item("b", "B"), item("c", "C", "Q")}), std::nullopt},
      {menus_with_entry(R"(["separator"], ["native", "copy"], ["native", "cut", "Snip"])"),
       file({separator(), native(NativeRole::Copy), native(NativeRole::Cut, "Snip")}),
       std::nullopt},
      {menus_with_entry(R"({"kind": "native", "role": "about"},
                           {"kind": "native", "role": {"about": null}},
                           {"kind": "native", "role": {"about": {}}, "label": null})"),
       file({native(NativeRole::About), native(NativeRole::About), native(NativeRole::About)}),
       std::nullopt},
      {menus_with_entry(R"({"kind": "native", "role": "closeWindow", "label": " Shut "})"),
       file({native(NativeRole::CloseWindow, " Shut ")}), std::nullopt},
      {valid_menus_and_dock("[]"), file({}), std::vector<DockEntry>{}},
      {valid_menus_and_dock(R"([["new", "New"], {"label": " Old ", "id": "old", "x": 1}])"),
       file({}),
       std::vector<DockEntry>{{.id = "new", .label = "New"}, {.id = "old", .label = " Old "}}},
  };
  // Wraps the arguments in a `set_menu` `Invoke` for the `main` webview, with a responder that
  // drops the answer, since only the decoders are called.
  const auto call_with = [this](shell::JsonArgs arguments) {
    return shell::Invoke{.command = "set_menu",
                         .args = std::move(arguments),
                         .webview = shell::WebView(app(), "main"),
                         .responder = shell::Responder([](bool, const nlohmann::json&) {})};
  };
  // Each case is decoded twice: once from an `nlohmann::json` value, once from the text through
  // `shell::JsonArgs::parse`.
  for (const Decoding& c : cases) {
    const shell::Invoke call = call_with(nlohmann::json::parse(c.arguments));
    const auto menus = decode_menus_arg(call);
    ASSERT_TRUE(menus) << c.arguments << ": " << menus.error();
    EXPECT_EQ(*menus, c.menus) << c.arguments;
    const auto dock = decode_dock_arg(call);
    ASSERT_TRUE(dock) << c.arguments << ": " << dock.error();
    EXPECT_EQ(*dock, c.dock) << c.arguments;

    // Read from the text, as a page's arguments arrive.
    const auto both = decode_set_menu_args(call_with(*shell::JsonArgs::parse(c.arguments)));
    ASSERT_TRUE(both) << c.arguments << ": " << both.error();
    EXPECT_EQ(both->menus, c.menus) << c.arguments;
    // The combined decoder gives an empty dock when the argument is absent or null, where
    // `decode_dock_arg` gives none.
    EXPECT_EQ(both->dock, c.dock.value_or(std::vector<DockEntry>{})) << c.arguments;
  }
}

// Decoding each name in `NATIVE_ROLE_NAMES` must give the `NativeRole` whose value is its index,
// the same order `MapsEveryNativeRoleToItsPredefinedItem` relies on.
TEST(NativeRoles, EveryWireNameDecodesToItsRole) {
  for (std::size_t i = 0; i < NATIVE_ROLE_NAMES.size(); ++i) {
    // The table entry is copied into a `std::string` for `decode_native_role`.
    const auto role = decode_native_role(std::string(NATIVE_ROLE_NAMES[i]));
    ASSERT_TRUE(role) << NATIVE_ROLE_NAMES[i];
    EXPECT_EQ(static_cast<std::size_t>(*role), i) << NATIVE_ROLE_NAMES[i];
  }
}

}  // namespace
}  // namespace brelm
