#pragma once

#include <filesystem>

#include "shell/components/updater/staging.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// A new bundle in the installed one's place. The bundle it replaced waits in the install's staging
// folder until the new program has started, so that it can go back; it goes with the staging
// folder when this object does.
class SwappedBundle {
 public:
  SwappedBundle(StagingFolder staging, std::filesystem::path installed,
                std::filesystem::path previous)
      : staging_(std::move(staging)),
        installed_(std::move(installed)),
        previous_(std::move(previous)) {}

  // Exchanges the previous bundle back into the installed one's place; the new one goes with the
  // staging folder. When that fails the previous bundle is kept, and the error says where it is.
  Result<void> put_back();

 private:
  StagingFolder staging_;
  std::filesystem::path installed_;
  std::filesystem::path previous_;
};

}  // namespace brelm::shell::updater
