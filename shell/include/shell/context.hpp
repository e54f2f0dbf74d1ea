#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/semver/version.hpp"
#include "base/url/url.hpp"
#include "shell/capabilities.hpp"

namespace brelm::shell {

enum class TitleBarStyle { Visible, Transparent, Overlay };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

// Where a window's web view starts: one of the program's own page files, or an address on the
// network.
struct AppPage {
  std::string path;
};
using WindowUrl = std::variant<AppPage, url::Url>;

// One entry of the configuration's window list. Defaults are the shell's.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  WindowUrl url = AppPage{"index.html"};
  std::string title = "Brelm";
  double width = 800;
  double height = 600;
  std::optional<double> min_width{};
  std::optional<double> min_height{};
  std::optional<double> max_width{};
  std::optional<double> max_height{};
  std::optional<LogicalPosition> position{};
  bool center = false;
  bool visible = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool decorations = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool drag_drop_enabled = true;
  // macOS title-bar settings: carried so the record is complete, ignored by backends without them.
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  bool hidden_title = false;
  std::optional<LogicalPosition> traffic_light_position{};
  std::optional<std::string> user_agent{};
};

struct BuildConfig {
  std::optional<url::Url> dev_url{};
  std::optional<url::Url> frontend_dist{};
};

struct SecurityConfig {
  std::optional<std::string> csp{};
  bool freeze_prototype = false;
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::string category;
  std::string copyright;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name{};
  BuildConfig build;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BundleConfig bundle;
  // Component name → that component's JSON settings, in byte order of the names.
  std::map<std::string, nlohmann::json> plugins;
};

struct PackageInfo {
  std::string name;
  semver::Version version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

// Raw pixels, four bytes each in the order red, green, blue, alpha.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The program's own page files, served by the shell under its custom scheme.
struct EmbeddedAssets {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, std::string> content_hashes;
};

// Everything compiled into the program that the shell needs. Built once at start, read-only after.
struct Context {
  Config config;
  EmbeddedAssets assets;
  PackageInfo package_info;
  Permissions permissions;
  Image default_window_icon;
};

}  // namespace brelm::shell
