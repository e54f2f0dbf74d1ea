#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// How long the updater waits on the network. The release server is outside our control, so a
// connection that never opens, or an answer that stops arriving, must end with an error instead
// of keeping a check or an install open for good.
struct HttpLimits {
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds stall_timeout = std::chrono::seconds(30);  // no byte arrived
};

struct HttpGet {
  std::string url;
  std::string accept;
  std::string user_agent;
  HttpLimits limits;
};

// The final answer, once redirects have been followed.
struct HttpAnswer {
  long status = 0;
};

// Receives the body piece by piece; an error stops the transfer and becomes the request's error.
using BodySink = std::function<Result<void>(std::span<const std::byte> piece)>;

// A GET through libcurl with the system's trust store and proxy environment, following at most 10
// redirects over http and https only. The body of a final answer outside 200 to 299 is not read:
// the sink sees only successful bodies. Failures read as the client's texts: "builder error",
// "error sending request", "error following redirect" or "request or response body error",
// followed by " for url (<address>)"; a time-out adds what was waited for.
Result<HttpAnswer> http_get(const HttpGet& request, const BodySink& sink);

// "404 Not Found"; a code without a standard reason phrase reads "<unknown status code>".
std::string status_text(long status);

}  // namespace brelm::shell::updater
