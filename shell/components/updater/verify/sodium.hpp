#pragma once

namespace brelm::shell::updater {

// Readies libsodium once per process. Before it, libsodium runs its portable code; after it, the
// BLAKE2b of this processor, which is what keeps hashing a large package fast.
void initialize_sodium();

}  // namespace brelm::shell::updater
