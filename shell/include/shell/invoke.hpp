#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/handles.hpp"

namespace brelm::shell {

// The arguments of a page call: a JSON value, or raw bytes when the page sent a body of bytes.
using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<nlohmann::json, Bytes>;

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
