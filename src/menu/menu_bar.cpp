/*
 * Converts the menu model into the shell's menu bar. Each group becomes a submenu, and each entry
 * becomes a plain item, a predefined item or a separator. The window and help roles become indices
 * into the bar. about_data supplies the details that only the About predefined item carries, and
 * the App overload reads them from the application's context before building.
 */
#include "src/menu/menu_bar.hpp"

#include <array>

#include "base/semver/version.hpp"

namespace brelm {

namespace {

// In the order of NativeRole.
constexpr std::array<shell::PredefinedItem, NATIVE_ROLE_NAMES.size()> PREDEFINED_ITEMS = {
    shell::PredefinedItem::About,
    shell::PredefinedItem::Services,
    shell::PredefinedItem::Hide,
    shell::PredefinedItem::HideOthers,
    shell::PredefinedItem::ShowAll,
    shell::PredefinedItem::Undo,
    shell::PredefinedItem::Redo,
    shell::PredefinedItem::Cut,
    shell::PredefinedItem::Copy,
    shell::PredefinedItem::Paste,
    shell::PredefinedItem::SelectAll,
    shell::PredefinedItem::Minimize,
    shell::PredefinedItem::Maximize,
    shell::PredefinedItem::Fullscreen,
    shell::PredefinedItem::BringAllToFront,
    shell::PredefinedItem::CloseWindow};

// Indexes PREDEFINED_ITEMS by the role's numeric value, so that array must keep NativeRole's order
// and length of 16. An absent label passes through as no title.
shell::MenuEntry native_item(const Entry::Native& native, const shell::AboutData& about) {
  const shell::PredefinedItem item = PREDEFINED_ITEMS[static_cast<std::size_t>(native.role)];
  return shell::PredefinedMenuItem{
      .item = item,
      .title = native.label,
      .about = item == shell::PredefinedItem::About ? std::optional(about) : std::nullopt};
}

// A shortcut that accelerator_parse rejects gives no accelerator rather than an error. Every item
// is enabled.
shell::MenuEntry plain_item(const Entry::Item& item) {
  std::optional<shell::Accelerator> accelerator;
  if (item.accel) {
    if (auto parsed = shell::accelerator_parse(*item.accel)) accelerator = *parsed;
  }
  return shell::MenuItem{
      .id = item.id, .title = item.label, .enabled = true, .accelerator = accelerator};
}

// Separator is the fallback, since it is the only variant left after Item and Native.
shell::MenuEntry menu_entry(const Entry& entry, const shell::AboutData& about) {
  if (const auto* item = std::get_if<Entry::Item>(&entry.value)) return plain_item(*item);
  if (const auto* native = std::get_if<Entry::Native>(&entry.value)) {
    return native_item(*native, about);
  }
  return shell::MenuSeparator{};
}

}  // namespace

shell::AboutData about_data(const shell::Context& context) {
  const std::string& copyright = context.config.bundle.copyright;
  return shell::AboutData{.name = context.config.product_name,
                          .version = semver::to_string(context.package_info.version),
                          .copyright = copyright.empty() ? std::nullopt : std::optional(copyright)};
}

// The same about data goes to every group. A group with no items still gives an empty submenu, as
// the default Help does.
shell::MenuBar build_menu_bar(std::span<const MenuGroup> groups, const shell::AboutData& about) {
  shell::MenuBar bar;
  for (const MenuGroup& group : groups) {
    shell::Submenu submenu{.title = group.label, .enabled = true, .items = {}};
    for (const Entry& entry : group.items) submenu.items.push_back(menu_entry(entry, about));
    // The index is read before push_back, so it is the position this submenu is about to take. In
    // the default bar, Window gets 3 and Help gets 4.
    if (group.role == "window") bar.window_menu = bar.menus.size();
    if (group.role == "help") bar.help_menu = bar.menus.size();
    bar.menus.push_back(std::move(submenu));
  }
  return bar;
}

shell::MenuBar build_menu_bar(const shell::App& app, std::span<const MenuGroup> groups) {
  return build_menu_bar(groups, about_data(app.context()));
}

}  // namespace brelm
