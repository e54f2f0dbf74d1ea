#include "shell/components/window_state_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "shell/components/file_descriptor.hpp"

namespace brelm::shell::detail {

namespace {

std::optional<int> read_int(const nlohmann::json& entry, const char* key) {
  const auto field = entry.find(key);
  if (field == entry.end()) return std::nullopt;
  if (field->is_number_unsigned()) {
    const auto value = field->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(value);
  }
  if (!field->is_number_integer()) return std::nullopt;
  const auto value = field->get<std::int64_t>();
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> read_bool(const nlohmann::json& entry, const char* key) {
  const auto field = entry.find(key);
  if (field == entry.end() || !field->is_boolean()) return std::nullopt;
  return field->get<bool>();
}

std::optional<SavedWindow> read_entry(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto width = read_int(entry, "width");
  const auto height = read_int(entry, "height");
  const auto x = read_int(entry, "x");
  const auto y = read_int(entry, "y");
  const auto prev_x = read_int(entry, "prev_x");
  const auto prev_y = read_int(entry, "prev_y");
  const auto maximized = read_bool(entry, "maximized");
  const auto visible = read_bool(entry, "visible");
  const auto decorated = read_bool(entry, "decorated");
  const auto fullscreen = read_bool(entry, "fullscreen");
  if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible || !decorated ||
      !fullscreen) {
    return std::nullopt;
  }
  return SavedWindow{.width = *width,
                     .height = *height,
                     .x = *x,
                     .y = *y,
                     .prev_x = *prev_x,
                     .prev_y = *prev_y,
                     .maximized = *maximized,
                     .visible = *visible,
                     .decorated = *decorated,
                     .fullscreen = *fullscreen};
}

nlohmann::json to_json(const SavedWindow& window) {
  return nlohmann::json{{"width", window.width},
                        {"height", window.height},
                        {"x", window.x},
                        {"y", window.y},
                        {"prev_x", window.prev_x},
                        {"prev_y", window.prev_y},
                        {"maximized", window.maximized},
                        {"visible", window.visible},
                        {"decorated", window.decorated},
                        {"fullscreen", window.fullscreen}};
}

std::unexpected<Error> system_error(std::string_view doing, const std::filesystem::path& path) {
  return fail(fmt::format("{} {}: {}", doing, path.string(), std::strerror(errno)));
}

Result<void> write_all(const std::filesystem::path& path, std::string_view text) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) return system_error("cannot create", path);
  while (!text.empty()) {
    const ssize_t written = ::write(file.get(), text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return system_error("cannot write", path);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  // On disk before the rename, or a crash could leave an empty file in the old one's place.
  if (::fsync(file.get()) != 0) return system_error("cannot write", path);
  if (!file.close()) return system_error("cannot write", path);
  return {};
}

}  // namespace

std::optional<SavedWindows> read_window_state(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(stream)),
                         std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  const auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  SavedWindows windows;
  for (const auto& [label, entry] : document.items()) {
    if (auto window = read_entry(entry)) windows.emplace(label, *window);
  }
  return windows;
}

Result<void> write_window_state(const std::filesystem::path& file, const SavedWindows& windows) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    return fail(fmt::format("cannot create {}: {}", file.parent_path().string(), error.message()));
  }
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [label, window] : windows) document[label] = to_json(window);

  std::filesystem::path temporary = file;
  temporary += fmt::format(".{}.tmp", ::getpid());
  if (auto written = write_all(
          temporary, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
      !written) {
    std::filesystem::remove(temporary, error);
    return written;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    auto failed = system_error("cannot replace", file);
    std::filesystem::remove(temporary, error);
    return failed;
  }
  return {};
}

}  // namespace brelm::shell::detail
