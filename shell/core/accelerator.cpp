/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+S" into an Accelerator. accelerator_parse splits
 * at the last '+', feeds each earlier '+'-separated name to set_modifier and the rest to set_key,
 * and fails with a message naming the offending part.
 */
#include <fmt/format.h>

#include <string_view>

#include "shell/menu.hpp"

namespace brelm::shell {

namespace {

bool set_modifier(Accelerator& accelerator, std::string_view name) {
  // Modifier names are case-sensitive, unlike "plus": "ctrl" is unknown, and a repeated modifier
  // just sets its flag again.
  if (name == "Cmd") {
    accelerator.cmd = true;
  } else if (name == "Alt") {
    accelerator.alt = true;
  } else if (name == "Ctrl") {
    accelerator.ctrl = true;
  } else if (name == "Shift") {
    accelerator.shift = true;
  } else if (name == "CmdOrCtrl") {
    accelerator.cmd_or_ctrl = true;
  } else {
    return false;
  }
  return true;
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_plus(std::string_view name) {
  constexpr std::string_view kPlus = "plus";
  if (name.size() != kPlus.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (ascii_lower(name[i]) != kPlus[i]) return false;
  }
  return true;
}

bool set_key(Accelerator& accelerator, std::string_view name) {
  // '+' separates the parts, so the key '+' is written as the word "plus", in any case.
  if (is_plus(name)) {
    accelerator.key = '+';
    return true;
  }
  if (name.size() != 1) return false;
  const char key = name[0];
  if (key >= 'a' && key <= 'z') {
    // Lowercase letters are stored uppercase, so "Ctrl+s" and "Ctrl+S" give the same key.
    accelerator.key = static_cast<char>(key - 'a' + 'A');
    return true;
  }
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
      std::string_view(",-=[]").contains(key)) {
    accelerator.key = key;
    return true;
  }
  return false;
}

}  // namespace

Result<Accelerator> accelerator_parse(std::string_view text) {
  Accelerator accelerator;
  // "Ctrl+" leaves an empty key, which set_key rejects; "+A" leaves an empty modifier, which
  // set_modifier rejects.
  const auto last_plus = text.rfind('+');
  std::string_view modifiers =
      last_plus == std::string_view::npos ? std::string_view() : text.substr(0, last_plus);
  const std::string_view key =
      last_plus == std::string_view::npos ? text : text.substr(last_plus + 1);
  while (last_plus != std::string_view::npos) {
    const auto plus = modifiers.find('+');
    const std::string_view modifier = modifiers.substr(0, plus);
    if (!set_modifier(accelerator, modifier)) {
      return fail(fmt::format("the shortcut `{}` has an unknown modifier `{}`", text, modifier));
    }
    if (plus == std::string_view::npos) break;
    modifiers.remove_prefix(plus + 1);
  }
  if (!set_key(accelerator, key)) {
    return fail(fmt::format("the shortcut `{}` has an unsupported key `{}`", text, key));
  }
  return accelerator;
}

}  // namespace brelm::shell
