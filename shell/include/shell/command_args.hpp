#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/invoke.hpp"

namespace brelm::shell {

// Reading a page call's named arguments. Every failure is the text the page receives:
// "invalid args `<key>` for command `<command>`: <detail>".
using ArgResult = std::expected<std::string, std::string>;

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// The arguments as a whole could not be carried from the page (for example a function among
// them, or a lone UTF-16 surrogate): "invalid args for command `<command>`: <reason>".
std::string unsendable_args(std::string_view command, std::string_view reason);

// The member named `key` of the arguments: none when it is missing or the arguments are not an
// object; the argument error when the page sent raw bytes.
std::expected<std::optional<nlohmann::json>, std::string> command_arg(const Invoke& call,
                                                                      std::string_view key);

// A required text.
std::expected<std::string, std::string> command_arg_text(const Invoke& call, std::string_view key);

// An optional signed 64-bit integer: a missing key, null, and arguments that are not an object all
// mean absent.
std::expected<std::optional<std::int64_t>, std::string> command_arg_optional_int64(
    const Invoke& call, std::string_view key);

}  // namespace brelm::shell
