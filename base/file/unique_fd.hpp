#pragma once

#include <unistd.h>

#include <utility>

namespace brelm::file {

// Owns one open file descriptor (a file, a socket, an eventfd, a pidfd); -1 holds none.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, so that a failing close (it may carry the last write's error) can be reported.
  bool close() { return valid() && ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace brelm::file
