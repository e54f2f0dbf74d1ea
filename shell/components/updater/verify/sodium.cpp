#include "shell/components/updater/verify/sodium.hpp"

#include <sodium.h>

#include <stdexcept>

namespace brelm::shell::updater {

void initialize_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace brelm::shell::updater
