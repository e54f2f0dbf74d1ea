/*
 * Runs the test HTTP server on one background thread: serve() polls the listener and every open
 * connection together, receive() buffers bytes until parse_request finds a whole request, records
 * it under mutex_ and wakes waiters on arrived_, then answer() writes the route's response or a
 * 404 and the connection is closed. Test threads read routes_ and requests_ through the same
 * mutex_, so routes may be added while the server runs. The destructor stops the listener before
 * joining, since the serving thread leaves its loop only when wait() reports the stop.
 */
#include "tests/support/loopback_http_server.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "tests/support/loopback_socket.hpp"

namespace brelm::testing {

namespace {

// Parses one request from the start of `received` once it is whole.
std::optional<LoopbackHttpServer::Request> parse_request(std::string_view received) {
  // Nothing is parsed until the blank line after the head has arrived; a partial head makes
  // receive() wait for more bytes.
  const auto head_length = request_head_length(received);
  if (!head_length) return std::nullopt;
  auto head = parse_request_head(received.substr(0, *head_length));
  if (!head) return std::nullopt;
  LoopbackHttpServer::Request request{std::move(*head), {}};
  // Without Content-Length the body counts as empty, so a request with a head only is whole as
  // soon as its blank line arrives.
  std::size_t length = 0;
  if (auto found = request.headers.find("content-length"); found != request.headers.end()) {
    length = std::strtoul(found->second.c_str(), nullptr, 10);
  }
  // The body begins after the four bytes of the blank line: a 40-byte head with Content-Length 5
  // needs 40 + 4 + 5 = 49 bytes received before the request counts as whole.
  const std::size_t body_start = *head_length + std::string_view("\r\n\r\n").size();
  if (received.size() < body_start + length) return std::nullopt;
  // Bytes beyond the declared length are not kept.
  request.body = received.substr(body_start, length);
  return request;
}

// Any status outside this switch still gets reason text, so the status line keeps its three parts.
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

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(const Options& options) : LoopbackHttpServer(options, {}) {}

// thread_ is declared last among the members, so the serving thread starts only once the listener,
// the mutex and the routes exist.
LoopbackHttpServer::LoopbackHttpServer(const Options& options,
                                       std::map<std::string, Response> routes)
    : address_(options.address),
      listener_(options.address, options.port),
      routes_(std::move(routes)),
      thread_([this] { serve(); }) {}

// stop() must come first: the serving thread blocks in a poll without a timeout, and join() would
// otherwise wait for ever.
LoopbackHttpServer::~LoopbackHttpServer() {
  listener_.stop();
  thread_.join();
}

void LoopbackHttpServer::route(const std::string& path, Response response) {
  const std::lock_guard lock(mutex_);
  // Taken under mutex_ because the serving thread looks routes up in answer() at the same time.
  routes_[path] = std::move(response);
}

void LoopbackHttpServer::route(const std::string& path, const std::string& content_type,
                               const std::string& body) {
  route(path, Response{.content_type = content_type, .body = body, .headers = {}});
}

// Returns a copy, so the caller reads it without holding the lock.
std::map<std::string, LoopbackHttpServer::Response> LoopbackHttpServer::routes() const {
  const std::lock_guard lock(mutex_);
  return routes_;
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  // port() comes from the listener, so with an Options port of 0 the url carries the ephemeral
  // port the kernel chose.
  return "http://" + address_ + ":" + std::to_string(port()) + path;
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
  // The predicate is checked before any wait, so a request already recorded returns at once; each
  // check counts matches from the start, so with nth 2 it succeeds only at the second request for
  // path. On timeout found stays empty.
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
    // The response is copied out under the lock so the sending below holds no lock; an unknown
    // path keeps the 404 default.
    if (auto found = routes_.find(request.path); found != routes_.end()) response = found->second;
  }
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", response.content_type},
      {"Content-Length", std::to_string(response.body.size())},
      {"Cache-Control", "no-store"},
      {"Connection", "close"}};
  // Route headers are appended after the four standard ones, so a route header with the same name
  // is sent as a second line, not in place of the first.
  headers.insert(headers.end(), response.headers.begin(), response.headers.end());
  // For HEAD only the head goes out, still with the Content-Length of the body; the body is also
  // skipped when the head could not be sent.
  if (send_all(connection, response_head(response.status, reason(response.status), headers)) &&
      request.method != "HEAD") {
    send_all(connection, response.body);
  }
}

// Per-connection state kept across poll rounds: the socket and every byte read from it so far.
struct LoopbackHttpServer::Connection {
  file::UniqueFd socket;
  std::string received;
};

bool LoopbackHttpServer::receive(Connection& connection) {
  char chunk[16384];
  const auto got = ::recv(connection.socket.get(), chunk, sizeof chunk, 0);
  // Zero means the peer closed and a negative count a receive error; either ends the connection.
  if (got <= 0) return true;
  connection.received.append(chunk, static_cast<std::size_t>(got));
  const auto request = parse_request(connection.received);
  // Until parse_request succeeds the connection stays open for the next poll round.
  if (!request) return false;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }
  // Waiters are woken after the lock is released, and they find the request already in requests_.
  arrived_.notify_all();
  answer(connection.socket.get(), *request);
  // After one answer the connection is done, as the Connection: close header told the client.
  return true;
}

void LoopbackHttpServer::serve() {
  std::vector<Connection> connections;
  std::vector<pollfd> watched;
  for (;;) {
    // watched is rebuilt each round in the order of connections, so watched[i] and connections[i]
    // are the same socket.
    watched.clear();
    for (const auto& connection : connections) {
      watched.push_back({connection.socket.get(), POLLIN, 0});
    }
    // wait() adds the listener and the stop signal to the poll; false means stop() was called, and
    // returning destroys connections, closing their sockets.
    if (!listener_.wait(watched)) return;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].revents != 0 && receive(connections[i])) connections[i].socket.close();
    }
    // Closed connections are dropped only after the loop above, keeping the indices of watched and
    // connections aligned during it.
    std::erase_if(connections,
                  [](const Connection& connection) { return !connection.socket.valid(); });
    // The listener is non-blocking, so accept() yields an invalid descriptor when nobody waits; at
    // most one connection is taken per round.
    if (auto accepted = listener_.accept(); accepted.valid()) {
      connections.push_back({std::move(accepted), {}});
    }
  }
}

}  // namespace brelm::testing
