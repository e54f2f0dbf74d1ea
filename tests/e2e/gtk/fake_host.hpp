#pragma once

#include <string>
#include <vector>

#include "shell/backend.hpp"

namespace brelm::testing {

// Stands in for the shell's portable part: records what the backend reports and answers close
// requests as told.
class FakeHost final : public shell::BackendHost {
 public:
  struct RecordedWindowEvent {
    std::string label;
    shell::WindowEvent event;  // a close request is recorded with a null pointer
  };

  std::function<void()> on_ready;
  bool prevent_close = false;

  int ready_count = 0;
  std::vector<shell::RawInvoke> calls;
  std::vector<RecordedWindowEvent> window_events;
  std::vector<shell::RunEvent> run_events;
  std::vector<std::string> menu_events;

  void loop_ready() override {
    ++ready_count;
    if (on_ready) on_ready();
  }
  void page_call(shell::RawInvoke call) override { calls.push_back(std::move(call)); }
  void window_event(const std::string& label, const shell::WindowEvent& event) override {
    if (auto* const* request = std::get_if<shell::CloseRequest*>(&event)) {
      if (prevent_close) (*request)->prevent();
      window_events.push_back({label, static_cast<shell::CloseRequest*>(nullptr)});
      return;
    }
    window_events.push_back({label, event});
  }
  void run_event(const shell::RunEvent& event) override { run_events.push_back(event); }
  void menu_event(const std::string& id) override { menu_events.push_back(id); }

  // The first call of `command` not yet taken, or null.
  shell::RawInvoke* find_call(const std::string& command) {
    for (auto& call : calls) {
      if (call.command == command) return &call;
    }
    return nullptr;
  }

  template <class Event>
  int count_window_events() const {
    int count = 0;
    for (const auto& recorded : window_events)
      count += std::holds_alternative<Event>(recorded.event);
    return count;
  }
};

}  // namespace brelm::testing
