/*
 * A test HTTP or HTTPS server whose answers are scripted per route: an acceptor thread waits on
 * the listener and starts one thread per accepted connection, and each of those reads one request
 * head, records it, asks the route's handler for a Response and writes that response whole,
 * dripped byte by byte, cut short or not at all. mutex_ guards routes_, requests_ and stopped_.
 * The destructor sets stopped_ and notifies stopped_signal_ to release threads holding a
 * connection open, stops the listener, then joins the acceptor before the connection threads.
 */
#include "tests/support/scripted_server.hpp"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "tests/support/command.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace brelm::testing {

namespace {

// Deleters let unique_ptr release OpenSSL objects through their own free functions.
struct SslContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Maps the shared head parser onto this server's Request, whose route is the path without its
// query.
std::optional<ScriptedServer::Request> parse_request(std::string_view head) {
  auto parsed = parse_request_head(head);
  if (!parsed) return std::nullopt;
  return ScriptedServer::Request{.method = std::move(parsed->method),
                                 .target = std::move(parsed->target),
                                 .route = std::move(parsed->path),
                                 .headers = std::move(parsed->headers)};
}

}  // namespace

// Holds the SSL_CTX made once in the constructor and used by every Connection.
struct ScriptedServer::TlsContext {
  std::unique_ptr<SSL_CTX, SslContextDeleter> context;
};

// One accepted socket, plain or wrapped in TLS.
class ScriptedServer::Connection {
 public:
  // With a context the TLS handshake runs here, on the connection's own thread; a failed handshake
  // sets failed_ and serve() then answers nothing.
  Connection(file::UniqueFd socket, const TlsContext* tls) : socket_(std::move(socket)) {
    if (tls == nullptr) return;
    ssl_.reset(SSL_new(tls->context.get()));
    SSL_set_fd(ssl_.get(), socket_.get());
    if (SSL_accept(ssl_.get()) != 1) failed_ = true;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    // close_notify is sent only after a handshake that succeeded; ssl_ is declared after socket_,
    // so it is freed before the socket closes.
    if (ssl_ && !failed_) SSL_shutdown(ssl_.get());
  }

  bool failed() const { return failed_; }

  // The request head, up to the blank line; none when the peer went away first.
  std::optional<std::string> read_head() {
    std::string received;
    char chunk[4096];
    for (;;) {
      // The buffer is checked before each read, so a head ending exactly at a chunk boundary
      // returns without waiting for more bytes; bytes past the blank line, a body included, are
      // dropped.
      if (const auto length = request_head_length(received)) return received.substr(0, *length);
      const long got = ssl_ ? SSL_read(ssl_.get(), chunk, sizeof chunk)
                            : ::recv(socket_.get(), chunk, sizeof chunk, 0);
      if (got <= 0) return std::nullopt;
      received.append(chunk, static_cast<std::size_t>(got));
    }
  }

  bool write(std::string_view data) {
    if (!ssl_) return send_all(socket_.get(), data);
    while (!data.empty()) {
      // SSL_write takes an int length, hence the cast; partial writes are resumed as send_all does
      // for plain sockets.
      const int written = SSL_write(ssl_.get(), data.data(), static_cast<int>(data.size()));
      if (written <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  file::UniqueFd socket_;
  std::unique_ptr<SSL, SslDeleter> ssl_;
  bool failed_ = false;
};

ScriptedServer::ScriptedServer(std::optional<Tls> tls) {
  if (tls) {
    tls_ = std::make_shared<TlsContext>();
    tls_->context.reset(SSL_CTX_new(TLS_server_method()));
    // A certificate or key that will not load aborts the test program with OpenSSL's error queue
    // printed, as no HTTPS server could be offered.
    if (SSL_CTX_use_certificate_chain_file(tls_->context.get(), tls->certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context.get(), tls->key.c_str(), SSL_FILETYPE_PEM) != 1) {
      ERR_print_errors_fp(stderr);
      std::abort();
    }
  }
  // The acceptor starts last, once tls_ is ready, because every Connection reads it.
  acceptor_ = std::thread([this] { accept_loop(); });
}

ScriptedServer::~ScriptedServer() {
  {
    const std::lock_guard lock(mutex_);
    // stopped_ is set under mutex_ so a thread checking it in wait_until_stopped or
    // pause_unless_stopped cannot miss the notification.
    stopped_ = true;
  }
  stopped_signal_.notify_all();
  listener_.stop();
  // The acceptor is joined before connections_ is walked, since only the acceptor thread adds to
  // that vector; after the join nothing changes it.
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
}

void ScriptedServer::route(const std::string& route, Handler handler) {
  const std::lock_guard lock(mutex_);
  routes_[route] = std::move(handler);
}

void ScriptedServer::route(const std::string& route, Response response) {
  // The response is captured by value and copied out for each request.
  this->route(route, [response](const Request&) { return response; });
}

std::string ScriptedServer::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port()) + path;
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ScriptedServer::count(const std::string& route) const {
  const std::lock_guard lock(mutex_);
  // Counts by route, the path without query, so /a?x=1 and /a?x=2 count together.
  return static_cast<std::size_t>(std::ranges::count(requests_, route, &Request::route));
}

void ScriptedServer::accept_loop() {
  // wait() returns false once stop() was called, ending the loop; an invalid accepted descriptor
  // means nobody was waiting, and the loop waits again.
  while (listener_.wait()) {
    file::UniqueFd accepted = listener_.accept();
    if (!accepted.valid()) continue;
    // Each connection gets its own thread, so a stalled or silent response never holds up the
    // others; these threads are joined only in the destructor.
    connections_.emplace_back(
        [this, socket = std::move(accepted)]() mutable { serve(std::move(socket)); });
  }
}

void ScriptedServer::wait_until_stopped() {
  std::unique_lock lock(mutex_);
  // Holds the calling connection open until the server is destroyed.
  stopped_signal_.wait(lock, [this] { return stopped_; });
}

bool ScriptedServer::pause_unless_stopped(std::chrono::milliseconds pause) {
  std::unique_lock lock(mutex_);
  // wait_for with a predicate returns true once stopped_ is set, so this returns false at once on
  // stop and true after a full pause.
  return !stopped_signal_.wait_for(lock, pause, [this] { return stopped_; });
}

ScriptedServer::Response ScriptedServer::answer_for(const Request& request) {
  Handler handler;
  {
    const std::lock_guard lock(mutex_);
    // Every parsed request is recorded, including those for unknown routes, before any handler
    // runs.
    requests_.push_back(request);
    if (const auto found = routes_.find(request.route); found != routes_.end()) {
      handler = found->second;
    }
  }
  // The handler is copied out and called without the lock, so it may itself call route(),
  // requests() or count() without deadlocking on mutex_.
  if (!handler) return Response::with_status(404, "Not Found");
  return handler(request);
}

void ScriptedServer::serve(file::UniqueFd socket) {
  Connection connection(std::move(socket), tls_.get());
  // No request is recorded when the handshake fails, the peer leaves before the blank line or the
  // first line does not parse.
  const auto head = connection.failed() ? std::nullopt : connection.read_head();
  const auto request = head ? parse_request(*head) : std::nullopt;
  if (!request) return;
  const Response response = answer_for(*request);
  // A silent response sends nothing at all and keeps the connection open until the server stops.
  if (response.silent) {
    wait_until_stopped();
    return;
  }
  std::string body = response.body;
  // A body_file replaces any body text; it is read when the request arrives, so a test may change
  // the file between requests.
  if (!response.body_file.empty()) {
    std::ifstream in(response.body_file, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::pair<std::string, std::string>> headers = {{"Connection", "close"}};
  // Content-Length is the announced length when one was set, else the real size: with
  // announcing(100) and a 40-byte body the client is told 100 yet receives 40.
  if (response.length_announced) {
    headers.emplace_back("Content-Length",
                         std::to_string(response.announced_length.value_or(body.size())));
  }
  headers.insert(headers.end(), response.headers.begin(), response.headers.end());
  // stall_after cuts the body: with a 100-byte body and stalling_after(30), 30 bytes go out and
  // the connection then stays open.
  const std::size_t sent = std::min(body.size(), response.stall_after.value_or(body.size()));
  const std::string_view sent_body = std::string_view(body).substr(0, sent);
  if (connection.write(response_head(response.status, response.reason, headers)) &&
      request->method != "HEAD") {
    if (response.drip_pause) {
      // Ends when the client hangs up, as a client that gives up on a trickle does.
      for (std::size_t at = 0; at < sent_body.size(); ++at) {
        // No pause comes before the first byte; between bytes, a stop ends the wait early and the
        // rest of the body is abandoned.
        if (at > 0 && !pause_unless_stopped(*response.drip_pause)) return;
        if (!connection.write(sent_body.substr(at, 1))) return;
      }
    } else {
      connection.write(sent_body);
    }
  }
  // A stalled response keeps the socket open until destruction, so the client sees a transfer that
  // neither finishes nor closes.
  if (response.stall_after) wait_until_stopped();
}

ScriptedServer::Response ScriptedServer::Response::with_status(int code, std::string reason) {
  Response response;
  response.status = code;
  response.reason = std::move(reason);
  return response;
}

ScriptedServer::Response ScriptedServer::Response::json(std::string body) {
  Response response;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = std::move(body);
  return response;
}

ScriptedServer::Response ScriptedServer::Response::file(std::filesystem::path file) {
  Response response;
  response.headers = {{"Content-Type", "application/octet-stream"}};
  response.body_file = std::move(file);
  return response;
}

ScriptedServer::Response ScriptedServer::Response::redirect(std::string location) {
  Response response = with_status(302, "Found");
  // The headers become just Location; the 302 status and reason come from with_status.
  response.headers = {{"Location", std::move(location)}};
  return response;
}

ScriptedServer::Response ScriptedServer::Response::silence() {
  Response response;
  response.silent = true;
  return response;
}

// These builders are rvalue-qualified so they chain on a temporary, as in
// Response::file(path).stalling_after(10), moving it along at each step.
ScriptedServer::Response ScriptedServer::Response::stalling_after(std::size_t bytes) && {
  stall_after = bytes;
  return std::move(*this);
}

ScriptedServer::Response ScriptedServer::Response::announcing(std::uint64_t length) && {
  announced_length = length;
  return std::move(*this);
}

ScriptedServer::Response ScriptedServer::Response::unannounced() && {
  length_announced = false;
  return std::move(*this);
}

ScriptedServer::Response ScriptedServer::Response::dripping(std::chrono::milliseconds pause) && {
  drip_pause = pause;
  return std::move(*this);
}

ScriptedServer::Tls make_loopback_certificate(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  ScriptedServer::Tls tls{.certificate = folder / "loopback.crt", .key = folder / "loopback.key"};
  EXPECT_EQ(run_command({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                         tls.key.string(), "-out", tls.certificate.string()}),
            0)
      << "openssl could not make a certificate";
  return tls;
}

}  // namespace brelm::testing
