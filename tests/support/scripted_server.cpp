#include "tests/support/scripted_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string_view>

#include "tests/support/command.hpp"

namespace brelm::testing {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

struct SslContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<ScriptedServer::Request> parse_head(std::string_view head) {
  ScriptedServer::Request request;
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  const auto first = line.find(' ');
  const auto second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.route = request.target.substr(0, request.target.find('?'));
  std::string_view rest = line_end == std::string_view::npos ? "" : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view header = rest.substr(0, end);
    if (const auto colon = header.find(':'); colon != std::string_view::npos) {
      std::string_view value = header.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      request.headers[lower(std::string(header.substr(0, colon)))] = std::string(value);
    }
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
  }
  return request;
}

}  // namespace

struct ScriptedServer::TlsContext {
  std::unique_ptr<SSL_CTX, SslContextDeleter> context;
};

// One accepted socket, plain or wrapped in TLS.
class ScriptedServer::Connection {
 public:
  Connection(int fd, const TlsContext* tls) : fd_(fd) {
    if (tls == nullptr) return;
    ssl_.reset(SSL_new(tls->context.get()));
    SSL_set_fd(ssl_.get(), fd_);
    if (SSL_accept(ssl_.get()) != 1) failed_ = true;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (ssl_ && !failed_) SSL_shutdown(ssl_.get());
  }

  bool failed() const { return failed_; }

  // The request head, up to the blank line; none when the peer went away first.
  std::optional<std::string> read_head() {
    std::string buffer;
    char chunk[4096];
    while (buffer.find("\r\n\r\n") == std::string::npos) {
      const long got =
          ssl_ ? SSL_read(ssl_.get(), chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return std::nullopt;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return buffer.substr(0, buffer.find("\r\n\r\n"));
  }

  bool write(std::string_view data) {
    while (!data.empty()) {
      const long written = ssl_ ? SSL_write(ssl_.get(), data.data(), static_cast<int>(data.size()))
                                : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (written <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  int fd_;
  std::unique_ptr<SSL, SslDeleter> ssl_;
  bool failed_ = false;
};

ScriptedServer::ScriptedServer(std::optional<Tls> tls) {
  if (tls) {
    tls_ = std::make_shared<TlsContext>();
    tls_->context.reset(SSL_CTX_new(TLS_server_method()));
    if (SSL_CTX_use_certificate_chain_file(tls_->context.get(), tls->certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context.get(), tls->key.c_str(), SSL_FILETYPE_PEM) != 1) {
      ERR_print_errors_fp(stderr);
      std::abort();
    }
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) give_up("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    give_up("bind");
  }
  if (::listen(listener_, 64) != 0) give_up("listen");
  socklen_t size = sizeof address;
  if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    give_up("getsockname");
  }
  port_ = ntohs(address.sin_port);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) give_up("eventfd");
  acceptor_ = std::thread([this] { accept_loop(); });
}

ScriptedServer::~ScriptedServer() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopped_signal_.notify_all();
  const std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) std::perror("eventfd write");
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(wake_);
  ::close(listener_);
}

void ScriptedServer::route(const std::string& route, Handler handler) {
  const std::lock_guard lock(mutex_);
  routes_[route] = std::move(handler);
}

void ScriptedServer::route(const std::string& route, Response response) {
  this->route(route, [response](const Request&) { return response; });
}

std::string ScriptedServer::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ScriptedServer::count(const std::string& route) const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::ranges::count(requests_, route, &Request::route));
}

void ScriptedServer::accept_loop() {
  for (;;) {
    pollfd watched[] = {{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) continue;
    if (watched[0].revents != 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void ScriptedServer::wait_until_stopped() {
  std::unique_lock lock(mutex_);
  stopped_signal_.wait(lock, [this] { return stopped_; });
}

ScriptedServer::Response ScriptedServer::answer_for(const Request& request) {
  Handler handler;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (const auto found = routes_.find(request.route); found != routes_.end()) {
      handler = found->second;
    }
  }
  if (!handler) return Response::with_status(404, "Not Found");
  return handler(request);
}

void ScriptedServer::serve(int fd) {
  {
    Connection connection(fd, tls_.get());
    const auto head = connection.failed() ? std::nullopt : connection.read_head();
    const auto request = head ? parse_head(*head) : std::nullopt;
    if (request) {
      const Response response = answer_for(*request);
      if (response.silent) {
        wait_until_stopped();
      } else {
        std::string body = response.body;
        if (!response.body_file.empty()) {
          std::ifstream in(response.body_file, std::ios::binary);
          body.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::string head_text =
            "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
          head_text += name + ": " + value + "\r\n";
        head_text += "\r\n";
        const std::size_t sent = std::min(body.size(), response.stall_after.value_or(body.size()));
        if (connection.write(head_text) && request->method != "HEAD") {
          connection.write(std::string_view(body).substr(0, sent));
        }
        if (response.stall_after) wait_until_stopped();
      }
    }
  }
  ::close(fd);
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
  response.headers = {{"Location", std::move(location)}};
  return response;
}

ScriptedServer::Response ScriptedServer::Response::silence() {
  Response response;
  response.silent = true;
  return response;
}

ScriptedServer::Response ScriptedServer::Response::stalling_after(std::size_t bytes) && {
  stall_after = bytes;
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
