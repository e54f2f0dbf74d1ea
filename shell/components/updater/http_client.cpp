#include "shell/components/updater/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace brelm::shell::updater {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

constexpr long kMaxRedirects = 10;

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks learn while the transfer runs.
struct Transfer {
  CURL* handle = nullptr;
  const BodySink* sink = nullptr;
  bool answer_started = false;  // a final (non-redirect) status line arrived
  bool refused_status = false;  // the final status is outside 200 to 299: its body is not read
  std::optional<Error> sink_error;
};

long response_code(CURL* handle) {
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    const long code = response_code(transfer.handle);
    transfer.answer_started = code >= 200 && (code < 300 || code >= 400 || code == 304);
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::size_t length = size * count;
  const long code = response_code(transfer.handle);
  if (code < 200 || code > 299) {
    transfer.refused_status = true;
    return 0;  // ends the transfer without reading the body
  }
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  if (auto taken = (*transfer.sink)({bytes, length}); !taken) {
    transfer.sink_error = std::move(taken.error());
    return 0;
  }
  return length;
}

// The address the failure concerns: the one being fetched when it happened.
std::string failed_url(CURL* handle, const std::string& requested) {
  char* effective = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
  return effective != nullptr && *effective != '\0' ? effective : requested;
}

std::string seconds_text(std::chrono::milliseconds duration) {
  const auto seconds = std::chrono::duration<double>(duration).count();
  return fmt::format("{:g} second{}", seconds, seconds == 1.0 ? "" : "s");
}

Error transfer_error(CURLcode code, const Transfer& transfer, const HttpGet& request) {
  const std::string url = failed_url(transfer.handle, request.url);
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return {fmt::format("builder error for url ({})", url)};
    case CURLE_TOO_MANY_REDIRECTS:
      return {fmt::format("error following redirect for url ({})", url)};
    default:
      break;
  }
  const std::string_view kind =
      transfer.answer_started ? "request or response body error" : "error sending request";
  if (code != CURLE_OPERATION_TIMEDOUT) return {fmt::format("{} for url ({})", kind, url)};
  curl_off_t connected = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONNECT_TIME_T, &connected);
  if (connected == 0) {
    return {fmt::format("{} for url ({}): no connection within {}", kind, url,
                        seconds_text(request.limits.connect_timeout))};
  }
  return {fmt::format("{} for url ({}): nothing arrived for {}", kind, url,
                      seconds_text(request.limits.stall_timeout))};
}

// The system's trust store, as OpenSSL's own environment names it when set: libcurl otherwise
// uses only the bundle it was built with.
void use_system_trust_store(CURL* handle) {
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    curl_easy_setopt(handle, CURLOPT_CAINFO, file);
  }
  if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0') {
    curl_easy_setopt(handle, CURLOPT_CAPATH, folder);
  }
}

}  // namespace

Result<HttpAnswer> http_get(const HttpGet& request, const BodySink& sink) {
  initialise_curl_once();
  EasyHandle handle(curl_easy_init());
  if (!handle) return fail(fmt::format("builder error for url ({})", request.url));
  HeaderList headers(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
  if (!headers) return fail(fmt::format("builder error for url ({})", request.url));

  Transfer transfer{.handle = handle.get(),
                    .sink = &sink,
                    .answer_started = false,
                    .refused_status = false,
                    .sink_error = {}};
  CURL* easy = handle.get();
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // The transfer runs on a worker thread: a SIGALRM for a resolver time-out would hit any thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.limits.connect_timeout.count()));
  // Below one byte per second for the whole stall time: nothing arrived, so give up.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(
      easy, CURLOPT_LOW_SPEED_TIME,
      static_cast<long>(
          std::chrono::ceil<std::chrono::seconds>(request.limits.stall_timeout).count()));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  use_system_trust_store(easy);

  const CURLcode outcome = curl_easy_perform(easy);
  if (transfer.sink_error) return std::unexpected(*std::move(transfer.sink_error));
  if (outcome != CURLE_OK && !transfer.refused_status) {
    return std::unexpected(transfer_error(outcome, transfer, request));
  }
  return HttpAnswer{.status = response_code(easy)};
}

}  // namespace brelm::shell::updater
