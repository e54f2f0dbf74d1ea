#include "shell/components/updater/unpacked_tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>
#include <span>

namespace brelm::shell::updater {

namespace {

// Linux gives up after as many links on one path (MAXSYMLINKS); so do we.
constexpr int kMaxLinksFollowed = 40;

// The steps of a path, without "." and empty ones; ".." kept.
std::vector<std::string> steps_of(std::string_view path) {
  std::vector<std::string> steps;
  for (const auto piece : std::views::split(path, '/')) {
    const std::string_view step(piece.begin(), piece.end());
    if (!step.empty() && step != ".") steps.emplace_back(step);
  }
  return steps;
}

std::string joined(std::span<const std::string> steps) {
  return fmt::format("{}", fmt::join(steps, "/"));
}

bool climbs(std::span<const std::string> steps) {
  return std::ranges::find(steps, "..") != steps.end();
}

std::unexpected<Error> not_one_folder() {
  return fail("the update package must hold exactly one folder, the installed folder");
}

std::unexpected<Error> through_link_or_file(std::string_view shown) {
  return fail(fmt::format("the update package holds a path through a link or a file: {}", shown));
}

std::unexpected<Error> link_leaves(std::string_view path, std::string_view target) {
  return fail(fmt::format("the update package holds a link that leaves its folder: {} -> {}", path,
                          target));
}

}  // namespace

Result<void> UnpackedTree::add_folder(std::string_view path) {
  return add(path, Node{.kind = Kind::Folder, .link_target = {}});
}

Result<void> UnpackedTree::add_file(std::string_view path) {
  return add(path, Node{.kind = Kind::File, .link_target = {}});
}

Result<void> UnpackedTree::add_symlink(std::string_view path, std::string_view target) {
  return add(path, Node{.kind = Kind::Link, .link_target = std::string(target)});
}

Result<void> UnpackedTree::add_hard_link(std::string_view path, std::string_view target) {
  if (auto place = place_of(path); !place) return std::unexpected(place.error());
  const Steps way = steps_of(target);
  if (target.starts_with('/') || way.empty() || climbs(way) || way.front() != package_folder_) {
    return link_leaves(path, target);
  }
  if (!passes_only_folders(way)) return through_link_or_file(fmt::format("{} -> {}", path, target));
  // The last step is not followed: a hard link to a link is the link itself, at its new place.
  const Node* linked = find(way);
  if (linked != nullptr && linked->kind == Kind::Link) {
    return add(path, Node{.kind = Kind::Link, .link_target = linked->link_target});
  }
  if (linked == nullptr || linked->kind != Kind::File) {
    return fail(fmt::format("the update package holds a hard link to no file it holds: {} -> {}",
                            path, target));
  }
  return add_file(path);
}

Result<std::string> UnpackedTree::package_folder() const {
  if (!package_folder_) return not_one_folder();
  for (const auto& [path, node] : nodes_) {
    if (node.kind != Kind::Link) continue;
    if (auto inside = check_link(steps_of(path), node.link_target); !inside) {
      return std::unexpected(inside.error());
    }
  }
  return *package_folder_;
}

Result<UnpackedTree::Steps> UnpackedTree::place_of(std::string_view path) {
  if (path.starts_with('/')) {
    return fail(fmt::format("the update package holds an absolute path: {}", path));
  }
  Steps steps = steps_of(path);
  if (climbs(steps)) {
    return fail(fmt::format("the update package holds a path that leaves its folder: {}", path));
  }
  if (steps.empty()) return steps;  // the folder it is unpacked into, as "./" names it
  if (!package_folder_) package_folder_ = steps.front();
  if (steps.front() != *package_folder_) return not_one_folder();
  return steps;
}

Result<void> UnpackedTree::add(std::string_view path, Node node) {
  auto place = place_of(path);
  if (!place) return std::unexpected(place.error());
  const Steps& steps = *place;
  if (steps.size() <= 1 && node.kind != Kind::Folder) return not_one_folder();
  if (!passes_only_folders(steps)) return through_link_or_file(path);
  if (const Node* earlier = find(steps)) {
    if (earlier->kind == Kind::Folder && node.kind == Kind::Folder) return {};
    return fail(fmt::format("the update package holds {} twice", path));
  }
  if (node.kind == Kind::Link) {
    if (auto inside = check_link(steps, node.link_target); !inside) return inside;
  }
  // The folders on the way that the archive has not named are made by the writer.
  for (std::size_t depth = 1; depth < steps.size(); ++depth) {
    nodes_.try_emplace(joined(std::span(steps).first(depth)), Node{});
  }
  if (!steps.empty()) nodes_.insert_or_assign(joined(steps), std::move(node));
  return {};
}

Result<void> UnpackedTree::check_link(const Steps& link, std::string_view target) const {
  const std::string shown = joined(link);
  if (target.empty() || target.starts_with('/')) return link_leaves(shown, target);
  Steps at(link.begin(), link.end() - 1);
  int links_followed = 0;
  switch (walk(at, steps_of(target), links_followed)) {
    case Walk::Inside:
      return {};
    case Walk::Leaves:
      return link_leaves(shown, target);
    case Walk::TooManyLinks:
      break;
  }
  return fail(fmt::format("the update package holds a link that cannot be followed: {} -> {}",
                          shown, target));
}

// Steps from `at` along `way` as the system resolves a path: a link is replaced by its target,
// read from the link's folder, before the next step, so ".." after a link leaves the folder the
// link leads to. A step into what is not unpacked yet is taken as a folder; the check once every
// entry is written sees what it became.
UnpackedTree::Walk UnpackedTree::walk(Steps& at, const Steps& way, int& links_followed) const {
  for (std::size_t index = 0; index < way.size(); ++index) {
    if (way[index] == "..") {
      if (at.size() <= 1) return Walk::Leaves;
      at.pop_back();
      continue;
    }
    at.push_back(way[index]);
    const Node* node = find(at);
    if (node == nullptr || node->kind != Kind::Link) continue;
    if (++links_followed > kMaxLinksFollowed) return Walk::TooManyLinks;
    if (node->link_target.starts_with('/')) return Walk::Leaves;
    at.pop_back();
    if (const Walk onward = walk(at, steps_of(node->link_target), links_followed);
        onward != Walk::Inside) {
      return onward;
    }
  }
  return Walk::Inside;
}

bool UnpackedTree::passes_only_folders(const Steps& steps) const {
  for (std::size_t depth = 1; depth < steps.size(); ++depth) {
    const Node* on_the_way = find(Steps(steps.begin(), steps.begin() + depth));
    if (on_the_way != nullptr && on_the_way->kind != Kind::Folder) return false;
  }
  return true;
}

const UnpackedTree::Node* UnpackedTree::find(const Steps& steps) const {
  const auto found = nodes_.find(joined(steps));
  return found != nodes_.end() ? &found->second : nullptr;
}

}  // namespace brelm::shell::updater
