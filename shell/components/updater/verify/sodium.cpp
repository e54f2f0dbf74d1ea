/*
 * Caches sodium_init's outcome in a static; its return of 1 (already readied) also counts as
 * success.
 */
#include "shell/components/updater/verify/sodium.hpp"

#include <sodium.h>

namespace brelm::shell::updater {

bool initialize_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace brelm::shell::updater
