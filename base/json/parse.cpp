#include "base/json/parse.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/json/fast_parse.hpp"
#include "base/text/utf8.hpp"

namespace brelm::json {
namespace {

// nlohmann's messages read "[json.exception.parse_error.101] parse error at line 1, column 2:
// ..."; the bracketed identifier means nothing to whoever reads ours. They quote the bytes last
// read, which may be the malformed UTF-8 that made the text invalid, and ours must stay valid.
std::string parse_failure_text(const nlohmann::json::exception& error) {
  const std::string valid_message = text::to_valid_utf8(error.what());
  std::string_view message = valid_message;
  if (const auto end_of_id = message.find("] "); end_of_id != std::string_view::npos) {
    message.remove_prefix(end_of_id + 2);
  }
  constexpr std::string_view located = "parse error at ";
  if (message.starts_with(located)) {
    return fmt::format("invalid JSON at {}", message.substr(located.size()));
  }
  return fmt::format("invalid JSON: {}", message);
}

// Builds the value from nlohmann's parse events. Driving the parser ourselves keeps errors as
// values (no exceptions), and lets us stop at the nesting limit as soon as it is passed.
class ValueBuilder {
 public:
  explicit ValueBuilder(nlohmann::json& root) : root_(root) {}

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(std::int64_t value) { return add(value); }
  bool number_unsigned(std::uint64_t value) { return add(value); }
  bool number_float(double value, const std::string& /*as_written*/) { return add(value); }
  bool string(std::string& value) { return add(std::move(value)); }
  bool binary(nlohmann::json::binary_t& value) { return add(std::move(value)); }

  bool start_object(std::size_t /*unknown_size*/) { return open(nlohmann::json::object()); }
  bool key(std::string& name) {
    pending_name_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t /*unknown_size*/) { return open(nlohmann::json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::json::exception& error) {
    error_ = parse_failure_text(error);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool add(nlohmann::json value) {
    place(std::move(value));
    return true;
  }

  nlohmann::json& place(nlohmann::json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return root_;
    }
    nlohmann::json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return container.back();
    }
    // Assigning over an earlier member of the same name is what keeps the last one.
    nlohmann::json& member = container[pending_name_];
    member = std::move(value);
    return member;
  }

  // The pointers stay valid: nothing is added to a container while one of its children is open.
  bool open(nlohmann::json container) {
    if (open_.size() >= max_nesting_depth) {
      error_ = fmt::format("invalid JSON: nested deeper than {} levels", max_nesting_depth);
      return false;
    }
    open_.push_back(&place(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  nlohmann::json& root_;
  std::vector<nlohmann::json*> open_;
  std::string pending_name_;
  std::string error_;
};

}  // namespace

std::expected<nlohmann::json, std::string> parse(std::string_view text) {
  if (auto value = parse_valid_text(text)) return *std::move(value);
  nlohmann::json root;
  ValueBuilder builder(root);
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) {
    return std::unexpected(builder.error());
  }
  return root;
}

}  // namespace brelm::json
