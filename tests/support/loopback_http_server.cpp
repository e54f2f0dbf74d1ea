#include "tests/support/loopback_http_server.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "tests/support/loopback_socket.hpp"

namespace brelm::testing {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Parses one request from the start of `buffer` once it is complete.
std::optional<LoopbackHttpServer::Request> parse_request(const std::string& buffer) {
  const auto header_end = buffer.find("\r\n\r\n");
  if (header_end == std::string::npos) return std::nullopt;
  LoopbackHttpServer::Request request;
  std::string_view head(buffer.data(), header_end);
  const auto line_end = head.find("\r\n");
  std::string_view request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    return std::nullopt;
  }
  request.method = request_line.substr(0, first_space);
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  request.path = request.target.substr(0, request.target.find('?'));

  std::string_view rest = line_end == std::string_view::npos ? "" : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      request.headers[lower(std::string(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
  }
  std::size_t length = 0;
  if (auto found = request.headers.find("content-length"); found != request.headers.end()) {
    length = std::strtoul(found->second.c_str(), nullptr, 10);
  }
  if (buffer.size() < header_end + 4 + length) return std::nullopt;
  request.body = buffer.substr(header_end + 4, length);
  return request;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (written <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(const Options& options) : LoopbackHttpServer(options, {}) {}

LoopbackHttpServer::LoopbackHttpServer(const Options& options,
                                       std::map<std::string, Response> routes)
    : address_(options.address),
      listener_(bind_loopback_socket(options.address, options.port)),
      port_(bound_port(listener_)),
      routes_(std::move(routes)) {
  if (::listen(listener_, 64) != 0) give_up("listen");
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) give_up("eventfd");
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  const std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) std::perror("eventfd write");
  thread_.join();
  ::close(wake_);
  ::close(listener_);
}

void LoopbackHttpServer::route(const std::string& path, Response response) {
  const std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

void LoopbackHttpServer::route(const std::string& path, const std::string& content_type,
                               const std::string& body) {
  route(path, Response{.content_type = content_type, .body = body, .headers = {}});
}

std::map<std::string, LoopbackHttpServer::Response> LoopbackHttpServer::routes() const {
  const std::lock_guard lock(mutex_);
  return routes_;
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://" + address_ + ":" + std::to_string(port_) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests_for(
    const std::string& path) const {
  const std::lock_guard lock(mutex_);
  std::vector<Request> found;
  for (const auto& request : requests_) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

std::optional<LoopbackHttpServer::Request> LoopbackHttpServer::wait_for_request(
    const std::string& path, std::chrono::milliseconds timeout, std::size_t nth) const {
  std::unique_lock lock(mutex_);
  std::optional<Request> found;
  arrived_.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& request : requests_) {
      if (request.path == path && ++seen == nth) {
        found = request;
        return true;
      }
    }
    return false;
  });
  return found;
}

void LoopbackHttpServer::answer(int connection, const Request& request) {
  Response response{
      .status = 404, .content_type = "text/plain", .body = "not found", .headers = {}};
  {
    const std::lock_guard lock(mutex_);
    if (auto found = routes_.find(request.path); found != routes_.end()) response = found->second;
  }
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  head += "Content-Type: " + response.content_type + "\r\n";
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  write_all(connection, head);
  if (request.method != "HEAD") write_all(connection, response.body);
}

void LoopbackHttpServer::serve() {
  struct Connection {
    int fd;
    std::string buffer;
  };
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> watched{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& connection : connections) watched.push_back({connection.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents != 0) break;
    if (watched[1].revents & POLLIN) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections.push_back({fd, {}});
    }
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      auto& connection = connections[i - 2];
      char chunk[16384];
      const auto got = ::recv(connection.fd, chunk, sizeof chunk, 0);
      bool done = got <= 0;
      if (got > 0) {
        connection.buffer.append(chunk, static_cast<std::size_t>(got));
        if (auto request = parse_request(connection.buffer)) {
          {
            const std::lock_guard lock(mutex_);
            requests_.push_back(*request);
          }
          arrived_.notify_all();
          answer(connection.fd, *request);
          done = true;
        }
      }
      if (done) {
        ::close(connection.fd);
        connection.fd = -1;
      }
    }
    std::erase_if(connections, [](const Connection& connection) { return connection.fd < 0; });
  }
  for (const auto& connection : connections) ::close(connection.fd);
}

}  // namespace brelm::testing
