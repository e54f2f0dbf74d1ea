/*
 * Undoes an update by swapping the previous bundle back into the installed path. The displaced new
 * bundle ends up inside the staging folder and goes with it.
 */
#include "shell/components/updater/swapped_bundle.hpp"

#include <fmt/format.h>

#include <system_error>

#include "shell/components/updater/swap.hpp"

namespace brelm::shell::updater {

Result<void> SwappedBundle::put_back() {
  const std::filesystem::path staging = staging_.path();
  auto swapped = swap_into_place(previous_, installed_, staging / "new", staging_);
  if (swapped) return {};
  std::error_code ignored;
  // If the previous bundle is no longer at its path, there is nothing to keep. Otherwise keep()
  // saves it, and the error message says where it is.
  if (!std::filesystem::exists(previous_, ignored)) return std::unexpected(swapped.error());
  staging_.keep();
  return fail(fmt::format("{}; the previous version was left at {}", swapped.error().message,
                          previous_.string()));
}

}  // namespace brelm::shell::updater
