// Built with a production start address that is not a web address: the program must stop at start
// with a line that names the setting, before any window exists.
#include <gtest/gtest.h>

#include "src/config/app_config.hpp"

namespace brelm {
namespace {

TEST(BadBuildSettings, StopTheProgramWithALineNamingTheSetting) {
  EXPECT_DEATH(config::build_context({}),
               "the build setting build.frontendDist \\(`app.example.com/inbox`\\) is not a web "
               "address: relative URL without a base");
}

}  // namespace
}  // namespace brelm
