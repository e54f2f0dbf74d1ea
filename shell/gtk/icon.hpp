#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::shell::gtk {

// The window icon from raw RGBA pixels; an empty image means no icon (a null pointer).
Result<GObjectPtr<GdkPixbuf>> pixbuf_from_image(const Image& image);

}  // namespace brelm::shell::gtk
