#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelm::testing {

// What the loopback test servers read of an HTTP/1.1 request before its body.
struct RequestHead {
  std::string method;
  std::string target;                          // as sent: path and query, or a whole address
  std::string path;                            // the target without its query
  std::map<std::string, std::string> headers;  // names in lower case, values trimmed
};

// The length of the head at the start of `received`, without the blank line that ends it; none
// until that line has arrived.
std::optional<std::size_t> request_head_length(std::string_view received);

// Parses a request head (without its blank line); none when its first line is not
// "METHOD TARGET VERSION".
std::optional<RequestHead> parse_request_head(std::string_view head);

// "HTTP/1.1 <status> <reason>", a line per header, and the blank line.
std::string response_head(int status, std::string_view reason,
                          const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace brelm::testing
