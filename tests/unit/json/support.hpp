#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <string>

#include "base/json/parse.hpp"

namespace brelm::json {

// The value of a JSON text the test expects to parse; a failure is reported at the caller.
inline nlohmann::json parsed(std::string_view text) {
  auto result = parse(text);
  if (!result) {
    ADD_FAILURE() << "cannot parse " << text << ": " << result.error();
    return nullptr;
  }
  return std::move(*result);
}

// The error of a result the test expects to fail; a success reads as a text no test expects,
// so that the comparison fails instead of reading an error that is not there.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result ? "(no error)" : result.error();
}

}  // namespace brelm::json
