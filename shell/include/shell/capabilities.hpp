#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/url/url.hpp"
#include "shell/error.hpp"

namespace brelm::shell {

struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<nlohmann::json>> allowed_scope;
  std::optional<std::vector<nlohmann::json>> denied_scope;
};

// The catalogue of one component's permissions.
struct PermissionManifest {
  std::optional<std::vector<std::string>> default_permissions;
  std::vector<Permission> permissions;  // in identifier order
  std::vector<std::pair<std::string, std::vector<std::string>>> permission_sets;
};

// A remote origin written as "scheme://host[:port]" (a trailing "/" is allowed), for a scheme with
// network origins (http, https, ws, wss, ftp). Without a port only the scheme's default port
// matches; path, query and fragment always match. Wildcards, user names, paths, queries and
// fragments in the pattern are refused.
class OriginPattern {
 public:
  static Result<OriginPattern> parse(std::string_view pattern);
  bool matches(const url::Url& page) const;
  const std::string& text() const { return text_; }

 private:
  OriginPattern(std::string text, url::Origin origin)
      : text_(std::move(text)), origin_(std::move(origin)) {}

  std::string text_;
  url::Origin origin_;
};

struct LocalOrigin {};
using OriginRule = std::variant<LocalOrigin, OriginPattern>;

struct CommandGrant {
  OriginRule origin;
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of web-view labels
};

using CommandGrants = std::vector<std::pair<std::string, std::vector<CommandGrant>>>;

// Which page of which origin in which window may invoke which command.
struct CapabilityTable {
  CommandGrants allowed;  // in byte order of the command names
  CommandGrants denied;
  bool has_app_manifest = false;
};

struct Permissions {
  std::map<std::string, PermissionManifest> manifests;
  CapabilityTable table;
};

}  // namespace brelm::shell
