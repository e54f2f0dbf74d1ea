#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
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
// a RawInvoke whose responder answers the page's promise. A call is judged by the address of the
// document that made it, which is the one last committed: while the next page is only being
// fetched, the view's address already names it, but the page on screen is still the one calling.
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
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer self);

  WebKitWebView* web_view_;
  GObjectPtr<WebKitUserContentManager> manager_;
  std::string label_;
  MainThread main_thread_;
  CallSink sink_;
  // Parsed once per document; none before the first commit or when the address does not parse.
  std::optional<url::Url> page_;
  SignalConnection message_;
  SignalConnection load_changed_;
};

}  // namespace brelm::shell::gtk
