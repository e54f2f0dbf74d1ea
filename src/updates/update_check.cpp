#include "src/updates/update_check.hpp"

namespace brelm {

// The release check is not built yet; until it is, asking for one changes nothing.
void spawn_update_check(shell::App /*app*/, bool /*manual*/) {}

}  // namespace brelm
