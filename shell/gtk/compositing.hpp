#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brelm::shell::gtk {

// What the machine offers the web engine for drawing, as far as compositing is concerned.
struct GraphicsMachine {
  // A GPU render node (/dev/dri/renderD*) is there.
  bool has_render_node = false;
  // The environment asks GL for its software renderer (LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER
  // naming llvmpipe or softpipe).
  bool forces_software_gl = false;
  // BRELM_ACCELERATED_COMPOSITING: "on" or "off"; any other value leaves the choice to the machine.
  // A copy: the machine is read once and kept, while the environment may change after.
  std::optional<std::string> override_setting;
};

// Whether web views should composite their pages with the GPU. Without a GPU the engine composites
// through Mesa's software renderer, which costs start-up time (shader compiles on the CPU) and
// memory (its threads and buffers) and draws more slowly than the engine's own non-composited
// path; with a real GPU compositing is the faster way.
bool use_accelerated_compositing(const GraphicsMachine& machine);

// Readies the web engine for the choice above; call before the engine starts and before the
// process has threads of its own. Without compositing the engine never hands frames over as GPU
// buffers, yet it would still set up the renderer that does, which costs a good part of its start;
// WEBKIT_DISABLE_DMABUF_RENDERER (which the web processes inherit) spares that. A value the user
// set is kept.
void prepare_engine_for_compositing(bool accelerated);

// This machine, from /dev/dri and the environment; read once, on first use.
const GraphicsMachine& this_graphics_machine();

// The render nodes of a /dev/dri-like folder; an absent folder has none.
bool has_render_node(const std::filesystem::path& dri_folder);

}  // namespace brelm::shell::gtk
