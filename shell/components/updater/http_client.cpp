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

using Clock = std::chrono::steady_clock;

// The limits that on_progress keeps; libcurl keeps the connection and stall times itself.
enum class Limit { Deadline, SpeedFloor };

// What the callbacks learn while the transfer runs.
struct Transfer {
  CURL* handle = nullptr;
  const HttpGet* request = nullptr;
  const BodySink* sink = nullptr;
  const LengthCheck* check_length = nullptr;
  Clock::time_point started;
  long last_status = 0;
  bool answer_started = false;  // a final (non-redirect) status line arrived
  bool refused_status = false;  // the final status is outside 200 to 299: its body is not read
  std::optional<Limit> limit_reached;
  std::optional<Error> sink_error;
};

bool is_success(long code) {
  return code >= 200 && code <= 299;
}

bool is_redirect(long code) {
  return code >= 300 && code <= 399 && code != 304;
}

long response_code(CURL* handle) {
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// The announced length of a successful answer is checked at the blank line that ends its head,
// before any of its body is read.
Result<void> check_announced_length(const Transfer& transfer) {
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced < 0 || *transfer.check_length == nullptr) return {};
  return (*transfer.check_length)(static_cast<std::uint64_t>(announced));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer.last_status = response_code(transfer.handle);
    transfer.answer_started = transfer.last_status >= 200 && !is_redirect(transfer.last_status);
  } else if ((line == "\r\n" || line == "\n") && is_success(transfer.last_status)) {
    if (auto accepted = check_announced_length(transfer); !accepted) {
      transfer.sink_error = std::move(accepted.error());
      return 0;
    }
  }
  return size * count;
}

std::optional<Limit> passed_limit(const HttpLimits& limits, Clock::duration elapsed,
                                  curl_off_t received) {
  if (limits.deadline && elapsed >= *limits.deadline) return Limit::Deadline;
  if (!limits.speed_floor || elapsed < limits.speed_floor->judged_after) return std::nullopt;
  const double floor = static_cast<double>(limits.speed_floor->bytes_per_second) *
                       std::chrono::duration<double>(elapsed).count();
  if (static_cast<double>(received) < floor) return Limit::SpeedFloor;
  return std::nullopt;
}

// Called by libcurl as bytes arrive and about once a second while none do, so a limit ends the
// exchange at most a second late, and the error knows which limit it was.
int on_progress(void* context, curl_off_t /*download_total*/, curl_off_t download_now,
                curl_off_t /*upload_total*/, curl_off_t /*upload_now*/) {
  auto& transfer = *static_cast<Transfer*>(context);
  transfer.limit_reached =
      passed_limit(transfer.request->limits, Clock::now() - transfer.started, download_now);
  return transfer.limit_reached ? 1 : 0;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::size_t length = size * count;
  if (!is_success(response_code(transfer.handle))) {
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

// What ended the exchange, when it was one of the request's limits.
std::optional<std::string> limit_text(CURLcode code, const Transfer& transfer) {
  const HttpLimits& limits = transfer.request->limits;
  if (code == CURLE_ABORTED_BY_CALLBACK && transfer.limit_reached == Limit::Deadline) {
    return fmt::format("no complete answer within {}", seconds_text(*limits.deadline));
  }
  if (code == CURLE_ABORTED_BY_CALLBACK && transfer.limit_reached == Limit::SpeedFloor) {
    return fmt::format("slower than {} bytes per second on average",
                       limits.speed_floor->bytes_per_second);
  }
  if (code != CURLE_OPERATION_TIMEDOUT) return std::nullopt;
  curl_off_t connected = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONNECT_TIME_T, &connected);
  if (connected == 0) {
    return fmt::format("no connection within {}", seconds_text(limits.connect_timeout));
  }
  return fmt::format("nothing arrived for {}", seconds_text(limits.stall_timeout));
}

Error transfer_error(CURLcode code, const Transfer& transfer) {
  const std::string url = failed_url(transfer.handle, transfer.request->url);
  // libcurl refuses a redirect to a scheme other than http and https as it would an address of
  // that scheme asked for at first: the request itself was sound, the redirect was not.
  if (code == CURLE_TOO_MANY_REDIRECTS ||
      (code == CURLE_UNSUPPORTED_PROTOCOL && is_redirect(transfer.last_status))) {
    return {fmt::format("error following redirect for url ({})", url)};
  }
  if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL ||
      code == CURLE_BAD_FUNCTION_ARGUMENT) {
    return {fmt::format("builder error for url ({})", url)};
  }
  const std::string_view kind =
      transfer.answer_started ? "request or response body error" : "error sending request";
  if (const auto limit = limit_text(code, transfer)) {
    return {fmt::format("{} for url ({}): {}", kind, url, *limit)};
  }
  return {fmt::format("{} for url ({})", kind, url)};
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

void apply_limits(CURL* easy, const HttpLimits& limits, Transfer& transfer) {
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(limits.connect_timeout.count()));
  // Below one byte per second for the whole stall time: nothing arrived, so give up.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(
      easy, CURLOPT_LOW_SPEED_TIME,
      static_cast<long>(std::chrono::ceil<std::chrono::seconds>(limits.stall_timeout).count()));
  if (limits.deadline || limits.speed_floor) {
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }
}

}  // namespace

Result<HttpAnswer> http_get(const HttpGet& request, const BodySink& sink,
                            const LengthCheck& check_length) {
  initialise_curl_once();
  EasyHandle handle(curl_easy_init());
  if (!handle) return fail(fmt::format("builder error for url ({})", request.url));
  HeaderList headers(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
  if (!headers) return fail(fmt::format("builder error for url ({})", request.url));

  Transfer transfer{.handle = handle.get(),
                    .request = &request,
                    .sink = &sink,
                    .check_length = &check_length,
                    .started = Clock::now(),
                    .last_status = 0,
                    .answer_started = false,
                    .refused_status = false,
                    .limit_reached = std::nullopt,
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
  apply_limits(easy, request.limits, transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  use_system_trust_store(easy);

  const CURLcode outcome = curl_easy_perform(easy);
  if (transfer.sink_error) return std::unexpected(*std::move(transfer.sink_error));
  if (outcome != CURLE_OK && !transfer.refused_status) {
    return std::unexpected(transfer_error(outcome, transfer));
  }
  return HttpAnswer{.status = response_code(easy)};
}

}  // namespace brelm::shell::updater
