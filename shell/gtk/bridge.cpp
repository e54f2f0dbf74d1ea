#include "shell/gtk/bridge.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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

// The whole text, read with its length: a NUL inside is part of it.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  auto property = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!property || !jsc_value_is_string(property.get())) return std::nullopt;
  const BytesPtr bytes(jsc_value_to_string_as_bytes(property.get()));
  if (!bytes) return std::string();
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data != nullptr ? std::string(data, size) : std::string();
}

// The bridge script sends arguments as JSON text, bytes as Base64 text, and arguments it could not
// turn into JSON as the reason why; no arguments at all read as null.
std::expected<Payload, std::string> payload_of(JSCValue* message) {
  if (const auto text = string_property(message, "json")) {
    auto value = json::parse(*text);
    if (!value) return std::unexpected(value.error());
    return Payload(*std::move(value));
  }
  if (const auto bytes = string_property(message, "bytes")) {
    gsize size = 0;
    GCharPtr data(reinterpret_cast<char*>(g_base64_decode(bytes->c_str(), &size)));
    if (!data || size == 0) return Bytes();
    const auto* first = reinterpret_cast<const std::uint8_t*>(data.get());
    return Bytes(first, first + size);
  }
  if (auto reason = string_property(message, "unsendable")) return std::unexpected(*reason);
  return nlohmann::json(nullptr);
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
  // A message that is not a call, or one from a page without an address, gets no answer.
  if (!jsc_value_is_object(message) || !bridge.page_) {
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
      .command = string_property(message, "cmd").value_or(""),
      .key = string_property(message, "key").value_or(""),
      .args = payload_of(message),
      .responder = make_responder(bridge.main_thread_, reply, jsc_value_get_context(message)),
  });
  return TRUE;
}

}  // namespace brelm::shell::gtk
