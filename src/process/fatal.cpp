/*
 * Reports a fatal error on standard error and ends the process with abort.
 */
#include "src/process/fatal.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace brelm {

void stop_at_once(std::string_view message, std::optional<std::string_view> detail) {
  if (detail) {
    fmt::print(stderr, "{}: {}\n", message, *detail);
  } else {
    fmt::print(stderr, "{}\n", message);
  }
  // Flushed explicitly because abort does not flush stdio buffers.
  std::fflush(stderr);
  std::abort();
}

}  // namespace brelm
