/*
 * Decides whether web views composite on the GPU and readies the engine for that choice.
 * this_graphics_machine reads /dev/dri and the environment once into a GraphicsMachine, and
 * use_accelerated_compositing chooses from it. prepare_engine_for_compositing must then run before
 * the engine starts.
 */
#include "shell/gtk/compositing.hpp"

#include <glib.h>

#include <string_view>
#include <system_error>

namespace brelm::shell::gtk {

namespace {

bool asks_for_software_gl() {
  const char* always_software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  // An unset or empty value, or "0", does not ask for software rendering; any other value does.
  if (always_software != nullptr && *always_software != '\0' &&
      std::string_view(always_software) != "0") {
    return true;
  }
  const char* driver = g_getenv("GALLIUM_DRIVER");
  const std::string_view gallium = driver != nullptr ? driver : "";
  return gallium == "llvmpipe" || gallium == "softpipe";
}

std::optional<std::string> override_setting() {
  const char* setting = g_getenv("BRELM_ACCELERATED_COMPOSITING");
  if (setting == nullptr) return std::nullopt;
  return std::string(setting);
}

}  // namespace

bool use_accelerated_compositing(const GraphicsMachine& machine) {
  // The override wins either way. Any other value, or none, leaves it to the machine: accelerated
  // only with a render node and no forced software GL.
  if (machine.override_setting == "on") return true;
  if (machine.override_setting == "off") return false;
  return machine.has_render_node && !machine.forces_software_gl;
}

void prepare_engine_for_compositing(bool accelerated) {
  if (!accelerated) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // An error opening or stepping through the folder ends the loop and counts as no render node.
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

const GraphicsMachine& this_graphics_machine() {
  // A function-local static, built once on the first call, so later changes to the environment do
  // not alter it.
  static const GraphicsMachine machine{.has_render_node = has_render_node("/dev/dri"),
                                       .forces_software_gl = asks_for_software_gl(),
                                       .override_setting = override_setting()};
  return machine;
}

}  // namespace brelm::shell::gtk
