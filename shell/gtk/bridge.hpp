#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/backend.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// The page script that publishes the bridge object with `invoke_key` kept in its closure.
std::string bridge_script(std::string_view invoke_key);

// The native side of the command bridge of one web view: turns each message the page posts into
// a RawInvoke whose responder answers the page's promise.
class Bridge {
 public:
  using CallSink = std::function<void(RawInvoke call)>;

  Bridge(WebKitWebView* web_view, std::string label, MainThread main_thread, CallSink sink);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge();

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);

  WebKitWebView* web_view_;
  GObjectPtr<WebKitUserContentManager> manager_;
  std::string label_;
  MainThread main_thread_;
  CallSink sink_;
  SignalConnection message_;
};

}  // namespace brelm::shell::gtk
