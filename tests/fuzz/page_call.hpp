#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/invoke.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace brelm::fuzz {

// A page call of `command` whose arguments are the input as the bridge would hand them over: the
// JSON arguments when the input is JSON text, else the raw bytes. The call comes from a web view of
// an application on the headless backend, built once.
inline shell::Invoke page_call(std::string command, const std::uint8_t* data, std::size_t size) {
  static const shell::App app = [] {
    auto built = shell::AppBuilder().build(shell::Context{},
                                           std::make_unique<shell::headless::HeadlessBackend>());
    require(built.has_value());
    return *std::move(built);
  }();
  auto parsed = shell::JsonArgs::parse(as_text(data, size));
  return shell::Invoke{.command = std::move(command),
                       .args = parsed ? shell::Payload(*std::move(parsed))
                                      : shell::Payload(shell::Bytes(data, data + size)),
                       .webview = shell::WebView(app, "main"),
                       .responder = shell::Responder([](bool, const nlohmann::json&) {})};
}

}  // namespace brelm::fuzz
