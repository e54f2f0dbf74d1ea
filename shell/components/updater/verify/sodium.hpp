#pragma once

namespace brelm::shell::updater {

// Readies libsodium once per process; false when it cannot be readied (no source of randomness).
// Before it, libsodium runs its portable code; after it, the BLAKE2b of this processor, which is
// what keeps hashing a large package fast.
bool initialize_sodium();

}  // namespace brelm::shell::updater
