#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// What an update package has unpacked so far, as the system will see it. Each entry is checked
// against it before it is written, so that nothing of a refused entry reaches the disk:
//  - the package holds exactly one folder, named by its first entry, and everything lies in it;
//  - a path, a hard link's target too, is relative, never climbs with "..", and never passes
//    through a link or a file;
//  - an entry never replaces an earlier one (a folder may be named again), so what a link was
//    checked against stays as it was;
//  - a link, followed the way the system follows it (from the link's own folder, through the links
//    unpacked before it, ".." taken after each link), never leads out of the package's folder,
//    not even on its way back in: the folder is renamed when it is installed. A hard link to a
//    link is that link, checked at its new place.
// Paths are those of the archive, relative to the folder it is unpacked into; error texts name the
// entry.
class UnpackedTree {
 public:
  Result<void> add_folder(std::string_view path);
  Result<void> add_file(std::string_view path);
  Result<void> add_symlink(std::string_view path, std::string_view target);
  Result<void> add_hard_link(std::string_view path, std::string_view target);

  // Once every entry is written: the name of the package's one folder, after every link has been
  // followed again, since a link unpacked later may have changed the way an earlier one leads.
  Result<std::string> package_folder() const;

 private:
  enum class Kind { Folder, File, Link };
  struct Node {
    Kind kind = Kind::Folder;
    std::string link_target;
  };
  using Steps = std::vector<std::string>;
  enum class Walk { Inside, Leaves, TooManyLinks };

  Result<Steps> place_of(std::string_view path);
  Result<void> add(std::string_view path, Node node);
  Result<void> check_link(const Steps& link, std::string_view target) const;
  Walk walk(Steps& at, const Steps& way, int& links_followed) const;
  bool passes_only_folders(const Steps& steps) const;
  const Node* find(const Steps& steps) const;

  std::optional<std::string> package_folder_;
  std::map<std::string, Node, std::less<>> nodes_;
};

}  // namespace brelm::shell::updater
