#include "shell/gtk/bridge.hpp"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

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

// One call the page is waiting on. WebKit objects are only touched on the main thread, so the
// answer and the final release are both carried there.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::retain(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // WebKit rejects the page's promise when a reply is released unanswered; a dropped call must
  // stay pending instead, which the bridge script does for this envelope.
  ~PendingReply() { send(nlohmann::json{{"pending", true}}); }

  void answer(bool ok, const nlohmann::json& value) {
    send(ok ? nlohmann::json{{"ok", true}, {"value", value}}
            : nlohmann::json{{"ok", false}, {"error", value}});
  }

 private:
  void send(const nlohmann::json& envelope) {
    if (!reply_) return;
    const std::string text =
        envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto result =
        GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), result.get());
    reply_.reset();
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

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  auto property = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!property || !jsc_value_is_string(property.get())) return std::nullopt;
  GCharPtr text(jsc_value_to_string(property.get()));
  return text ? std::string(text.get()) : std::string();
}

// Bytes arrive as Base64 text (see the bridge script); anything else as its JSON form, with
// undefined, functions and other values JSON has no form for read as null.
Payload payload_of(JSCValue* message) {
  if (const auto bytes = string_property(message, "bytes")) {
    gsize size = 0;
    GCharPtr data(reinterpret_cast<char*>(g_base64_decode(bytes->c_str(), &size)));
    if (!data || size == 0) return Bytes();
    const auto* first = reinterpret_cast<const std::uint8_t*>(data.get());
    return Bytes(first, first + size);
  }
  auto args = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "args"));
  if (jsc_value_is_undefined(args.get()) || jsc_value_is_null(args.get())) {
    return nlohmann::json(nullptr);
  }
  GCharPtr text(jsc_value_to_json(args.get(), 0));
  if (!text) return nlohmann::json(nullptr);
  auto parsed = nlohmann::json::parse(text.get(), nullptr, false);
  return parsed.is_discarded() ? nlohmann::json(nullptr) : std::move(parsed);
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
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager_.get(), kMessageHandlerName, nullptr);
}

Bridge::~Bridge() {
  message_.disconnect();
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(),
                                                                kMessageHandlerName);
}

gboolean Bridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  // A message that is not a call gets no answer; the reply is simply not kept.
  if (!jsc_value_is_object(message)) return TRUE;
  const char* address = webkit_web_view_get_uri(bridge.web_view_);
  auto page = url::Url::parse(address != nullptr ? address : "");
  if (!page) return TRUE;
  bridge.sink_(RawInvoke{
      .window_label = bridge.label_,
      .webview_label = bridge.label_,
      .page = std::move(*page),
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
