/*
 * Tests the GPU compositing choice. use_accelerated_compositing decides from a GraphicsMachine
 * description, has_render_node inspects a device folder, and prepare_engine_for_compositing sets
 * the web engine's environment when compositing is off.
 */
#include "shell/gtk/compositing.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_folder.hpp"

namespace brelm::shell::gtk {
namespace {

TEST(Compositing, OnlyARealGpuCompositesUnlessTheUserChooses) {
  struct Case {
    GraphicsMachine machine;
    bool accelerated;
  };
  // Without a setting, compositing needs a render node and no forced software GL. "on" and "off",
  // in lowercase exactly, override that, and any other text, "OFF" included, is ignored.
  const Case cases[] = {
      {{.has_render_node = false, .forces_software_gl = false, .override_setting = {}}, false},
      {{.has_render_node = true, .forces_software_gl = false, .override_setting = {}}, true},
      {{.has_render_node = true, .forces_software_gl = true, .override_setting = {}}, false},
      {{.has_render_node = false, .forces_software_gl = false, .override_setting = "on"}, true},
      {{.has_render_node = true, .forces_software_gl = false, .override_setting = "off"}, false},
      {{.has_render_node = true, .forces_software_gl = true, .override_setting = "on"}, true},
      // Anything else is no choice.
      {{.has_render_node = false, .forces_software_gl = false, .override_setting = "yes"}, false},
      {{.has_render_node = true, .forces_software_gl = false, .override_setting = "OFF"}, true},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(use_accelerated_compositing(each.machine), each.accelerated)
        << "render node " << each.machine.has_render_node << ", software GL "
        << each.machine.forces_software_gl << ", setting "
        << each.machine.override_setting.value_or("(none)");
  }
}

TEST(Compositing, ARenderNodeIsARenderDEntry) {
  const brelm::testing::TemporaryFolder folder("brelm-compositing");
  const auto dri = folder.path() / "dri";
  // A folder that does not exist gives false.
  EXPECT_FALSE(has_render_node(dri)) << "no folder";
  std::filesystem::create_directories(dri);
  std::ofstream(dri / "card0");
  EXPECT_FALSE(has_render_node(dri)) << "a display device alone has no GPU to draw with";
  // Only an entry named like renderD128 counts; card0 alone does not.
  std::ofstream(dri / "renderD128");
  EXPECT_TRUE(has_render_node(dri));
}

TEST(Compositing, WithoutItTheEngineSkipsGpuBuffersUnlessTheUserSaidOtherwise) {
  // The variable is cleared first and last, so it neither comes from nor leaks into other tests.
  g_unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  prepare_engine_for_compositing(true);
  EXPECT_EQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
  prepare_engine_for_compositing(false);
  EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  // A value already set by the user is kept, even when compositing is off.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", TRUE);
  prepare_engine_for_compositing(false);
  EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  g_unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

}  // namespace
}  // namespace brelm::shell::gtk
