#include "shell/gtk/bridge.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "base/json/parse.hpp"
#include "embedded/gtk_bridge_script.hpp"
#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

namespace {

// The name under which the page posts to the native side: window.webkit.messageHandlers.<name>.
constexpr const char* kMessageHandlerName = "brelmBridge";

std::string json_literal(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void replace_token(std::string& text, std::string_view token, const std::string& value) {
  const auto at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
}

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// WebKit settles the page's promise when a reply is released unanswered; a call that is never
// answered must stay pending instead, which the bridge script does for an empty error message.
void leave_pending(WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_return_error_message(reply, "");
}

// One call the page is waiting on. WebKit objects are only touched on the main thread, so the
// answer and the final release are both carried there.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::retain(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (reply_) leave_pending(reply_.get());
  }

  // A value goes back as itself. A failure's text goes back as a JSON string, which keeps every
  // character (a NUL too) and can never be the empty message of a dropped call.
  void answer(bool ok, const nlohmann::json& value) {
    if (!reply_) return;
    if (ok) {
      auto result = GObjectPtr<JSCValue>::adopt(
          value.is_null() ? jsc_value_new_null(context_.get())
                          : jsc_value_new_from_json(context_.get(), json_text(value).c_str()));
      webkit_script_message_reply_return_value(reply_.get(), result.get());
    } else {
      webkit_script_message_reply_return_error_message(reply_.get(), json_text(value).c_str());
    }
    reply_.reset();
  }

 private:
  static std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  ReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
};

Responder make_responder(const MainThread& main_thread, WebKitScriptMessageReply* reply,
                         JSCContext* context) {
  std::shared_ptr<PendingReply> pending(
      new PendingReply(reply, context),
      [main_thread](PendingReply* released) { main_thread.post([released] { delete released; }); });
  return Responder([main_thread, pending](bool ok, nlohmann::json value) {
    main_thread.post([pending, ok, value = std::move(value)] { pending->answer(ok, value); });
  });
}

// A string message as UTF-8; none for any other message.
BytesPtr utf8_of(JSCValue* message) {
  return BytesPtr(jsc_value_is_string(message) ? jsc_value_to_string_as_bytes(message) : nullptr);
}

// The whole text, read with its length: a NUL inside is part of it.
std::string_view text_of(GBytes* utf8) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(utf8, &size));
  return data != nullptr ? std::string_view(data, size) : std::string_view();
}

Bytes bytes_of(std::string_view base64) {
  const std::string text(base64);
  gsize size = 0;
  GCharPtr data(reinterpret_cast<char*>(g_base64_decode(text.c_str(), &size)));
  if (!data || size == 0) return Bytes();
  const auto* first = reinterpret_cast<const std::uint8_t*>(data.get());
  return Bytes(first, first + size);
}

struct PostedCall {
  std::string key;
  std::string command;
  std::expected<Payload, std::string> args;
};

// The string the bridge script posts for a call: the key, a NUL, a letter and its text ('j' the
// arguments as JSON text, none when empty; 'b' bytes as Base64; 'u' why the arguments could not be
// sent, as a JSON string), a NUL, and the command name, which alone may hold a NUL. Anything else
// is no call.
std::optional<PostedCall> read_call(std::string_view message) {
  const std::size_t key_end = message.find('\0');
  if (key_end == std::string_view::npos) return std::nullopt;
  const std::size_t payload_end = message.find('\0', key_end + 1);
  if (payload_end == std::string_view::npos || payload_end == key_end + 1) return std::nullopt;
  const char kind = message[key_end + 1];
  const std::string_view text = message.substr(key_end + 2, payload_end - key_end - 2);
  PostedCall call{.key = std::string(message.substr(0, key_end)),
                  .command = std::string(message.substr(payload_end + 1)),
                  .args = JsonArgs(nlohmann::json(nullptr))};
  switch (kind) {
    case 'j':
      if (!text.empty()) {
        auto value = JsonArgs::parse(text);
        if (value) {
          call.args = Payload(*std::move(value));
        } else {
          call.args = std::unexpected(value.error());
        }
      }
      return call;
    case 'b':
      call.args = bytes_of(text);
      return call;
    case 'u': {
      const auto reason = json::parse(text);
      if (!reason || !reason->is_string()) return std::nullopt;
      call.args = std::unexpected(reason->get<std::string>());
      return call;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string bridge_script(std::string_view invoke_key) {
  std::string script(embedded::gtk_bridge_script);
  replace_token(script, "BRELM_INVOKE_KEY", json_literal(invoke_key));
  replace_token(script, "BRELM_HANDLER_NAME", json_literal(kMessageHandlerName));
  replace_token(script, "BRELM_BRIDGE_NAME", json_literal(kBridgeObjectName));
  return script;
}

Bridge::Bridge(WebKitWebView* web_view, std::string label, MainThread main_thread, CallSink sink)
    : web_view_(web_view),
      manager_(GObjectPtr<WebKitUserContentManager>::retain(
          webkit_web_view_get_user_content_manager(web_view))),
      label_(std::move(label)),
      main_thread_(main_thread),
      sink_(std::move(sink)) {
  const std::string signal =
      std::string("script-message-with-reply-received::") + kMessageHandlerName;
  message_ = SignalConnection(manager_.get(), signal.c_str(), G_CALLBACK(on_message), this);
  load_changed_ = SignalConnection(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager_.get(), kMessageHandlerName, nullptr);
}

Bridge::~Bridge() {
  message_.disconnect();
  load_changed_.disconnect();
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(),
                                                                kMessageHandlerName);
}

void Bridge::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer self) {
  if (load_event != WEBKIT_LOAD_COMMITTED) return;
  auto& bridge = *static_cast<Bridge*>(self);
  const char* address = webkit_web_view_get_uri(web_view);
  auto page = url::Url::parse(address != nullptr ? address : "");
  bridge.page_ = page ? std::optional<url::Url>(*std::move(page)) : std::nullopt;
}

gboolean Bridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  const BytesPtr utf8 = utf8_of(message);
  auto call = utf8 ? read_call(text_of(utf8.get())) : std::nullopt;
  // A message that is not a call, or one from a page without an address, gets no answer.
  if (!call || !bridge.page_) {
    leave_pending(reply);
    return TRUE;
  }
  bridge.sink_(RawInvoke{
      .window_label = bridge.label_,
      .webview_label = bridge.label_,
      .page = *bridge.page_,
      // The key lives only in the top frame's closure, and WebKit does not say which frame
      // posted: a sub-frame's call carries no valid key and is never answered.
      .from_top_frame = true,
      .command = std::move(call->command),
      .key = std::move(call->key),
      .args = std::move(call->args),
      .responder = make_responder(bridge.main_thread_, reply, jsc_value_get_context(message)),
  });
  return TRUE;
}

}  // namespace brelm::shell::gtk
