#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/invoke.hpp"

namespace brelm::shell::headless {

namespace detail {
struct CallState;
}

// A page call as a test makes it. Unset fields take what a well-behaved page would send: the
// window's own web view, its current address and the right invoke key.
struct PageCall {
  std::string command = {};
  Payload args = JsonArgs(nlohmann::json::object());
  std::string window = "main";
  std::optional<std::string> webview = std::nullopt;
  std::optional<std::string> page = std::nullopt;  // address text; must parse
  std::optional<std::string> key = std::nullopt;
  bool from_top_frame = true;
  // Why the page's bridge could not send the arguments; when set, it stands in for `args`.
  std::optional<std::string> unsendable = std::nullopt;
};

struct PageAnswer {
  bool ok = false;  // resolved (true) or rejected (false)
  nlohmann::json value;
};

// What became of a page call. Answers may come from any thread (a task on the async runtime).
class CallOutcome {
 public:
  bool answered() const;
  // True once the shell let go of the call, answered or not: no answer can come any more.
  bool released() const;
  std::optional<PageAnswer> answer() const;
  // Waits until the call is released or the time is up; gives the answer, if there is one.
  std::optional<PageAnswer> wait(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  friend class HeadlessBackend;
  CallOutcome();
  // The backend's answer function for this call: records the answer, and marks the call released
  // when the shell drops its last copy.
  Responder::Answer answer_function() const;

  std::shared_ptr<detail::CallState> state_;
};

}  // namespace brelm::shell::headless
