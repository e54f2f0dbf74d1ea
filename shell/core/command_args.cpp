/*
 * Reads named arguments of a page call into checked values. Every failure becomes a message naming
 * the key and the command. command_arg is the base: it refuses a bytes payload and otherwise looks
 * the key up. The typed readers build on it and add their own missing-key and wrong-type messages.
 */
#include "shell/command_args.hpp"

#include <fmt/format.h>

#include "base/json/readers.hpp"

namespace brelm::shell {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, detail);
}

std::string unsendable_args(std::string_view command, std::string_view reason) {
  return fmt::format("invalid args for command `{}`: {}", command, reason);
}

std::expected<std::optional<nlohmann::json>, std::string> command_arg(const Invoke& call,
                                                                      std::string_view key) {
  // A bytes payload has no keys, so asking for any key is an error rather than an empty answer.
  if (std::holds_alternative<Bytes>(call.args)) {
    return std::unexpected(invalid_args(
        key, call.command,
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                    call.command, key)));
  }
  // An absent key gives an empty optional, not an error; each caller decides whether the key is
  // required.
  return std::get<JsonArgs>(call.args).member(key);
}

std::expected<std::string, std::string> command_arg_text(const Invoke& call, std::string_view key) {
  const auto argument = command_arg(call, key);
  if (!argument) return std::unexpected(argument.error());
  // Here absence is an error. A key present with a non-string value fails in read_string below
  // instead.
  if (!*argument) {
    return std::unexpected(invalid_args(
        key, call.command, fmt::format("command {} missing required key {}", call.command, key)));
  }
  auto text = json::read_string(**argument);
  if (!text) return std::unexpected(invalid_args(key, call.command, text.error()));
  return *std::move(text);
}

std::expected<std::optional<std::int64_t>, std::string> command_arg_optional_int64(
    const Invoke& call, std::string_view key) {
  const auto argument = command_arg(call, key);
  if (!argument) return std::unexpected(argument.error());
  // Unlike command_arg_text, a missing key is not refused here; it is handed on as a null pointer.
  auto number = json::read_optional_i64(*argument ? &**argument : nullptr);
  if (!number) return std::unexpected(invalid_args(key, call.command, number.error()));
  return *number;
}

}  // namespace brelm::shell
