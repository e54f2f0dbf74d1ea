#pragma once

#include "src/config/app_config.hpp"
#include "src/process/home.hpp"

namespace brelm {

// The unit-test build settings put home at https://app.example.com/. Home is set once per process,
// as in the program, so every test sees the same value.
inline void use_test_home() {
  static const config::AppContext context = config::build_context({});
  set_home(*context.config.build.frontend_dist);
}

}  // namespace brelm
