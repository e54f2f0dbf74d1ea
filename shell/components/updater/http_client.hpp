#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// The lowest average speed of an answer, counted from the request's start and judged once
// `judged_after` has passed, so that a slow start is forgiven but a trickle is not.
struct SpeedFloor {
  std::uint64_t bytes_per_second = 0;
  std::chrono::milliseconds judged_after{};
};

// How long the updater waits on the network. The release server is outside our control, so a
// connection that never opens, an answer that stops arriving, or one that trickles in a byte at a
// time, must end with an error instead of keeping a check or an install open for good.
struct HttpLimits {
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds stall_timeout = std::chrono::seconds(30);  // no byte arrived
  std::optional<std::chrono::milliseconds> deadline;                   // for the whole exchange
  std::optional<SpeedFloor> speed_floor;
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

// Sees the length that a successful final answer announces, before any of its body is read; an
// error refuses the body and becomes the request's error.
using LengthCheck = std::function<Result<void>(std::uint64_t announced_bytes)>;

// A GET through libcurl with the system's trust store and proxy environment, following at most 10
// redirects over http and https only. The body of a final answer outside 200 to 299 is not read:
// the sink sees only successful bodies. Failures read as the client's texts: "builder error",
// "error sending request", "error following redirect" (also for a redirect to another scheme) or
// "request or response body error", followed by " for url (<address>)"; a limit of `request`
// that ends the exchange adds which one.
Result<HttpAnswer> http_get(const HttpGet& request, const BodySink& sink,
                            const LengthCheck& check_length = nullptr);

// "404 Not Found"; a code without a standard reason phrase reads "<unknown status code>".
std::string status_text(long status);

}  // namespace brelm::shell::updater
