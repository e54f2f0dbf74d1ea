/*
 * Converts between the window-state file's JSON and SavedWindows. Reading goes read_window_state,
 * parse_window_state, then read_entry with read_int and read_bool for each field. Writing goes
 * window_state_text and to_json, then file::replace_file. The document is one object keyed by
 * window label, and each entry is all or nothing, so one bad field drops only that window.
 */
#include "shell/components/window_state_file.hpp"

#include <climits>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/file/read_file.hpp"
#include "base/file/replace_file.hpp"
#include "base/json/parse.hpp"

namespace brelm::shell::detail {

namespace {

std::optional<int> read_int(const nlohmann::json& entry, const char* key) {
  const auto field = entry.find(key);
  if (field == entry.end()) return std::nullopt;
  // Large non-negative numbers are stored as unsigned, so they are checked first: 3000000000
  // exceeds INT_MAX and is rejected rather than wrapped.
  if (field->is_number_unsigned()) {
    const auto value = field->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(value);
  }
  // Floats such as 12.5 and strings such as "12" stop here.
  if (!field->is_number_integer()) return std::nullopt;
  const auto value = field->get<std::int64_t>();
  // The range check comes before narrowing, so -3000000000 is refused rather than truncated.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> read_bool(const nlohmann::json& entry, const char* key) {
  const auto field = entry.find(key);
  // Only JSON true and false count; 0 or "true" makes the field absent.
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
  // Every field is required; an entry lacking, say, "fullscreen" is skipped instead of taking
  // SavedWindow's defaults.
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

}  // namespace

std::optional<SavedWindows> parse_window_state(std::string_view text) {
  const auto document = json::parse(text);
  // Unparsable text or a top-level array gives nullopt, which the loader treats like an empty
  // file; an empty object gives an empty map.
  if (!document || !document->is_object()) return std::nullopt;
  SavedWindows windows;
  for (const auto& [label, entry] : document->items()) {
    if (auto window = read_entry(entry)) windows.emplace(label, *window);
  }
  return windows;
}

std::string window_state_text(const SavedWindows& windows) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [label, window] : windows) document[label] = to_json(window);
  // Indented by two spaces; labels that are not valid UTF-8 get replacement characters instead of
  // making dump throw, and the final newline ends the file.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<SavedWindows> read_window_state(const std::filesystem::path& file) {
  const auto text = file::read_regular_file(file, kMaxWindowStateBytes);
  if (!text) return std::nullopt;
  return parse_window_state(*text);
}

Result<void> write_window_state(const std::filesystem::path& file, const SavedWindows& windows) {
  auto written = file::replace_file(file, window_state_text(windows));
  if (!written) return fail(std::move(written.error()));
  return {};
}

}  // namespace brelm::shell::detail
