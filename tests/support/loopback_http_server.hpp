#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_message.hpp"
#include "tests/support/loopback_listener.hpp"

namespace brelm::testing {

// A small HTTP/1.1 server on a loopback address, for tests that drive a real web view or the real
// program. It serves fixed routes (any other path answers 404), closes every
// connection after one answer, and records every request it read.
class LoopbackHttpServer {
 public:
  struct Request : RequestHead {
    std::string body;
  };

  struct Response {
    int status = 200;
    std::string content_type = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers
  };

  struct Options {
    std::string address = "127.0.0.1";  // any address of the loopback range
    std::uint16_t port =
        0;  // 0: an ephemeral port; else the port of a ReservedPort, shared with it
  };

  // Listens at once; aborts the test program when no loopback socket can be had.
  LoopbackHttpServer() : LoopbackHttpServer(Options{}) {}
  explicit LoopbackHttpServer(const Options& options);
  // Serves `routes` from the first connection on.
  LoopbackHttpServer(const Options& options, std::map<std::string, Response> routes);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  // Serves `path` (query ignored); a later route for the same path replaces the earlier one.
  void route(const std::string& path, Response response);
  void route(const std::string& path, const std::string& content_type, const std::string& body);

  // The routes served now, by path.
  std::map<std::string, Response> routes() const;

  std::uint16_t port() const { return listener_.port(); }
  // "http://<address>:<port><path>"
  std::string url(const std::string& path) const;

  std::vector<Request> requests() const;
  // The requests for `path` so far, without waiting.
  std::vector<Request> requests_for(const std::string& path) const;
  // Blocks the calling thread until the nth request for `path` (counting from 1) has arrived or
  // `timeout` passes. Not for a thread that must keep a web view's loop running meanwhile: poll
  // requests_for() from there.
  std::optional<Request> wait_for_request(const std::string& path,
                                          std::chrono::milliseconds timeout,
                                          std::size_t nth = 1) const;

 private:
  struct Connection;

  void serve();
  // Reads what has arrived on `connection` and answers once the request is whole; true when the
  // connection is done with.
  bool receive(Connection& connection);
  void answer(int connection, const Request& request);

  std::string address_;
  LoopbackListener listener_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::string, Response> routes_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace brelm::testing
