#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/file/unique_fd.hpp"
#include "tests/support/loopback_listener.hpp"

namespace brelm::testing {

// A loopback HTTP or HTTPS server on 127.0.0.1 with an ephemeral port whose answers are functions,
// so that a test can hold an answer back until the page is ready, stall it, redirect in a loop or
// serve a large file. One thread per connection, one answer per connection. Requests in absolute
// form (as a proxy receives them) are routed by their whole address; others by their path.
class ScriptedServer {
 public:
  struct Request {
    std::string method;
    std::string target;                          // as sent
    std::string route;                           // the target without its query
    std::map<std::string, std::string> headers;  // names in lower case
  };

  struct Response {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::filesystem::path body_file;  // sent instead of `body` when set
    bool silent = false;              // accept the request and never answer
    // Send the headers and this many bytes of the body, then stall.
    std::optional<std::size_t> stall_after;
    // The Content-Length sent instead of the body's own; none at all unless `length_announced`,
    // so that only the closing connection ends the body.
    std::optional<std::uint64_t> announced_length;
    bool length_announced = true;
    // Send the body a byte at a time, with this pause before each byte after the first.
    std::optional<std::chrono::milliseconds> drip_pause;

    static Response with_status(int code, std::string reason);
    static Response json(std::string body);
    static Response file(std::filesystem::path file);
    static Response redirect(std::string location);
    static Response silence();
    Response stalling_after(std::size_t bytes) &&;
    Response announcing(std::uint64_t length) &&;
    Response unannounced() &&;
    Response dripping(std::chrono::milliseconds pause) &&;
  };

  using Handler = std::function<Response(const Request&)>;

  struct Tls {
    std::filesystem::path certificate;  // PEM
    std::filesystem::path key;          // PEM
  };

  explicit ScriptedServer(std::optional<Tls> tls = std::nullopt);
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;
  // Ends stalled and silent answers, then waits for every connection.
  ~ScriptedServer();

  // Answers `route` with `handler`; any other route answers 404.
  void route(const std::string& route, Handler handler);
  void route(const std::string& route, Response response);

  std::uint16_t port() const { return listener_.port(); }
  // "http(s)://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;
  std::vector<Request> requests() const;
  std::size_t count(const std::string& route) const;

 private:
  struct TlsContext;
  class Connection;

  void accept_loop();
  void serve(file::UniqueFd socket);
  Response answer_for(const Request& request);
  void wait_until_stopped();
  // False once the server is stopping.
  bool pause_unless_stopped(std::chrono::milliseconds pause);

  std::shared_ptr<TlsContext> tls_;
  LoopbackListener listener_{"127.0.0.1", 0};
  mutable std::mutex mutex_;
  std::condition_variable stopped_signal_;
  bool stopped_ = false;
  std::map<std::string, Handler> routes_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A self-signed certificate for 127.0.0.1 and its key, made with the openssl tool in `folder`.
ScriptedServer::Tls make_loopback_certificate(const std::filesystem::path& folder);

}  // namespace brelm::testing
