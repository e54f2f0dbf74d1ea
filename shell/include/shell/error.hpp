#pragma once

#include <expected>
#include <string>
#include <utility>

namespace brelm::shell {

// A failure of the shell or of one of its components. `message` is the display text: it is what
// reaches the page or standard error, so it is plain English without codes.
struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace brelm::shell
