#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/handles.hpp"

namespace brelm::json {
class Document;
}

namespace brelm::shell {

// A page call's arguments as JSON. Read from the page's text, they keep simdjson's reading of it:
// a command may decode straight from that reading, and the argument readers make nlohmann values
// of only the members they read. For a large text, making the whole value takes several times as
// long as the reading. Copies share the reading.
class JsonArgs {
 public:
  // Arguments that are already a value, as a test or a fuzzer makes them. Not explicit, so that
  // a value handed to a Payload is ambiguous and refused: nlohmann's own conversions would
  // otherwise quietly make Bytes of it.
  JsonArgs(nlohmann::json value);  // NOLINT(google-explicit-constructor)

  // The arguments a JSON text holds, or why the text holds none (json::parse's text).
  static std::expected<JsonArgs, std::string> parse(std::string_view text);

  // The member of that name, the last one when the name repeats; none when there is no such
  // member or the arguments are not an object.
  std::optional<nlohmann::json> member(std::string_view name) const;
  nlohmann::json value() const;
  // simdjson's reading of the text, when the arguments were read from a text that simdjson reads
  // alone (json::Document::read); null otherwise.
  const json::Document* document() const;

 private:
  explicit JsonArgs(std::shared_ptr<const json::Document> document);

  std::variant<nlohmann::json, std::shared_ptr<const json::Document>> form_;
};

// The arguments of a page call: JSON, or raw bytes when the page sent a body of bytes.
using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<JsonArgs, Bytes>;

namespace detail {
class Core;
}

// Answers one page call at most once, from any thread. A responder dropped without an answer
// leaves the page's promise pending.
class Responder {
 public:
  // ok: resolve with `value`; !ok: reject with `value` (a JSON string). Supplied by the backend and
  // called at most once, on whatever thread answers: backends post the answer to their main thread
  // before they touch the page. Destroyed without a call when the call is dropped unanswered.
  using Answer = std::function<void(bool ok, nlohmann::json value)>;

  explicit Responder(Answer answer);
  Responder(Responder&&) noexcept;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(nlohmann::json value = nullptr);
  void reject(std::string message);

 private:
  struct State;
  explicit Responder(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void answer(bool ok, nlohmann::json value);

  // The shell keeps a second responder on the same call while the command handler runs, so that it
  // can still reject a call the handler declined.
  friend class detail::Core;
  std::shared_ptr<State> state_;
};

// A page call that passed the invoke key and the capability table.
struct Invoke {
  std::string command;
  Payload args;
  WebView webview;
  Responder responder;
};

}  // namespace brelm::shell
