/*
 * Reads and writes the head of an HTTP/1.1 message. request_head_length finds where a received
 * request's head ends. parse_request_head splits that head into method, target, path and headers.
 * response_head builds a reply head. The length that is found stops before the blank-line
 * terminator, so a body would start four bytes past it.
 */
#include "tests/support/http_message.hpp"

#include <algorithm>
#include <cctype>

namespace brelm::testing {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string lower(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::optional<std::size_t> request_head_length(std::string_view received) {
  const auto end = received.find(kHeadEnd);
  if (end == std::string_view::npos) return std::nullopt;
  return end;
}

std::optional<RequestHead> parse_request_head(std::string_view head) {
  const auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  // A request line needs two spaces. For example, "GET /a?b HTTP/1.1" gives method GET, target
  // /a?b and path /a.
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    return std::nullopt;
  }
  RequestHead request;
  request.method = request_line.substr(0, first_space);
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  request.path = request.target.substr(0, request.target.find('?'));

  // With no CRLF the head is the request line alone, and it has no headers.
  std::string_view rest = line_end == std::string_view::npos ? "" : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      // Header names are lowercased so lookups ignore case. A repeated name keeps its last value,
      // and lines without a colon are dropped.
      request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
  }
  return request;
}

std::string response_head(int status, std::string_view reason,
                          const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  // The extra CRLF is the blank line that closes the head.
  return head + "\r\n";
}

}  // namespace brelm::testing
