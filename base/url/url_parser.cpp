/*
 * Parses URL text into a UrlRecord with a byte-driven state machine. parse_url_record trims the
 * ends and drops tabs and newlines, and then Parser::run feeds each byte, and finally kEof, to
 * step, which dispatches on state_. Handlers append to the record and to the shared buffer_ and
 * change state. A handler that wants the next state to see the same byte decrements pointer_, and
 * scheme sets it to -1 to read the whole input again. States that only copy bytes take a whole run
 * at once through take_run.
 */
#include "base/url/url_parser.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/url/host_parser.hpp"
#include "base/url/percent_encoding.hpp"
#include "base/url/scheme.hpp"
#include "base/url/url.hpp"

namespace brelm::url::detail {

namespace {

// Lies below every byte value, because bytes are passed as unsigned char (0 to 255).
constexpr int kEof = -1;

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

bool is_ascii_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
char ascii_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // A drive letter counts only when the text ends there or a '/', '\', '?' or '#' follows: "C:/x"
  // qualifies, "C:x" does not.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) {
    return false;
  }
  if (text.size() == 2) {
    return true;
  }
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view segment) {
  // The escaped dot matches in any case, so "%2E" is a single dot too.
  return segment == "." || ascii_iequals(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || ascii_iequals(segment, ".%2e") || ascii_iequals(segment, "%2e.") ||
         ascii_iequals(segment, "%2e%2e");
}

// The first segment of a path in UrlRecord form ("/a/b" gives "a").
std::string_view first_segment(std::string_view path) {
  if (path.empty()) {
    return {};
  }
  const auto end = path.find('/', 1);
  // A record path starts with '/', so the segment runs from index 1 to the next '/': "/C:/x" gives
  // "C:", and "/a", with no further slash, gives "a".
  return path.substr(1, end == std::string_view::npos ? end : end - 1);
}

std::string_view trim_c0_controls_and_spaces(std::string_view input) {
  // Every byte up to 0x20 is either a C0 control or the space.
  const auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_trimmed(input.front())) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_trimmed(input.back())) {
    input.remove_suffix(1);
  }
  return input;
}

// The bytes that end a run of bytes a state takes without looking at each one.
class StopSet {
 public:
  constexpr explicit StopSet(std::string_view stops) {
    for (char c : stops) {
      members_[static_cast<unsigned char>(c)] = true;
    }
  }
  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> members_{};
};

constexpr StopSet kAuthorityEnd{"@/?#"};
constexpr StopSet kSpecialAuthorityEnd{"@/\\?#"};
constexpr StopSet kHostRunEnd{":/?#[]"};
constexpr StopSet kSpecialHostRunEnd{":/\\?#[]"};
constexpr StopSet kPathSegmentEnd{"/?#"};
constexpr StopSet kSpecialPathSegmentEnd{"/\\?#"};
// Space is a stop byte so that opaque_path can look at each space together with the byte after it.
constexpr StopSet kOpaquePathRunEnd{"?# "};
constexpr StopSet kQueryEnd{"#"};
// Nothing stops this run, so the fragment takes all remaining input in one step.
constexpr StopSet kInputEnd{""};

class Parser {
 public:
  Parser(std::string_view input, const Url* base) : input_(input), base_(base) {}

  std::expected<UrlRecord, ParseErrorKind> run();

 private:
  using Step = std::expected<void, ParseErrorKind>;

  Step step(int c);
  Step scheme_start(int c);
  Step scheme(int c);
  Step no_scheme(int c);
  void special_relative_or_authority(int c);
  void path_or_authority(int c);
  void relative(int c);
  void relative_slash(int c);
  void special_authority_slashes(int c);
  void special_authority_ignore_slashes(int c);
  Step authority(int c);
  Step host(int c);
  Step port(int c);
  void file(int c);
  void file_slash(int c);
  Step file_host(int c);
  void path_start(int c);
  void path(int c);
  void opaque_path(int c);
  void query(int c);
  void fragment(int c);

  bool special() const { return is_special(kind_); }
  // '\' counts as a slash only for special schemes.
  bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
  bool ends_authority(int c) const { return c == kEof || c == '?' || c == '#' || is_slash(c); }
  std::string_view remaining() const {
    return input_.substr(static_cast<std::size_t>(pointer_) + 1);
  }
  std::string_view rest_from_pointer() const {
    return input_.substr(static_cast<std::size_t>(pointer_));
  }
  bool base_is_file() const;
  std::string_view take_run(const StopSet& stops);

  void set_scheme(std::string scheme);
  void copy_base_authority();
  void shorten_path();
  void start_query();
  void start_fragment();

  std::string_view input_;
  const Url* base_;
  UrlRecord url_;
  SchemeKind kind_ = SchemeKind::NotSpecial;
  State state_ = State::SchemeStart;
  std::string buffer_;
  // Held in 32 bits so that the range check after each digit runs before the value could wrap.
  std::optional<std::uint32_t> port_value_;
  // Signed so that scheme can set it to -1 and the loop's increment restarts reading at index 0.
  std::ptrdiff_t pointer_ = 0;
  // Set once an '@' has ended a userinfo part, so that a later '@' is escaped and an empty host
  // after it fails.
  bool at_sign_seen_ = false;
  // Between '[' and ']', a ':' belongs to the IPv6 host rather than starting the port.
  bool inside_brackets_ = false;
  // Only the first ':' in the userinfo splits off the password, even when that userinfo spans
  // several '@'.
  bool password_token_seen_ = false;
};

std::expected<UrlRecord, ParseErrorKind> Parser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  for (;; ++pointer_) {
    // Past the end, the state gets kEof. If it rewinds the pointer, the loop's increment brings it
    // back to the end and the new state sees kEof as well.
    const int c = pointer_ < size
                      ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                      : kEof;
    if (auto result = step(c); !result) {
      return std::unexpected(result.error());
    }
    // This check comes after the step, so a step at kEof that rewinds the pointer keeps the loop
    // going.
    if (pointer_ >= size) {
      break;
    }
  }
  return std::move(url_);
}

Parser::Step Parser::step(int c) {
  switch (state_) {
    case State::SchemeStart:
      return scheme_start(c);
    case State::Scheme:
      return scheme(c);
    case State::NoScheme:
      return no_scheme(c);
    case State::SpecialRelativeOrAuthority:
      special_relative_or_authority(c);
      return {};
    case State::PathOrAuthority:
      path_or_authority(c);
      return {};
    case State::Relative:
      relative(c);
      return {};
    case State::RelativeSlash:
      relative_slash(c);
      return {};
    case State::SpecialAuthoritySlashes:
      special_authority_slashes(c);
      return {};
    case State::SpecialAuthorityIgnoreSlashes:
      special_authority_ignore_slashes(c);
      return {};
    case State::Authority:
      return authority(c);
    case State::Host:
      return host(c);
    case State::Port:
      return port(c);
    case State::File:
      file(c);
      return {};
    case State::FileSlash:
      file_slash(c);
      return {};
    case State::FileHost:
      return file_host(c);
    case State::PathStart:
      path_start(c);
      return {};
    case State::Path:
      path(c);
      return {};
    case State::OpaquePath:
      opaque_path(c);
      return {};
    case State::Query:
      query(c);
      return {};
    case State::Fragment:
      fragment(c);
      return {};
  }
  return {};
}

// Takes the byte at the pointer and the bytes after it up to (not including) the next byte of
// `stops`, leaving the pointer on the last byte taken, so that states with nothing to do per
// byte skip the loop.
std::string_view Parser::take_run(const StopSet& stops) {
  const auto start = static_cast<std::size_t>(pointer_);
  std::size_t end = start + 1;  // the byte at the pointer is always taken
  while (end < input_.size() && !stops.contains(input_[end])) {
    ++end;
  }
  // The pointer is left on the last byte taken so that the loop's increment lands on the stop
  // byte, which the state then sees as c: at 'a' in "ab/c" with stops "/?#", the run is "ab" and
  // the next c is '/'.
  pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  return input_.substr(start, end - start);
}

bool Parser::base_is_file() const {
  return base_ != nullptr && base_->scheme() == "file";
}

void Parser::set_scheme(std::string scheme) {
  // kind_ is computed from the string before the string is moved into the record.
  kind_ = classify_scheme(scheme);
  url_.scheme = std::move(scheme);
}

void Parser::copy_base_authority() {
  url_.username = base_->username();
  url_.password = base_->password();
  url_.host = base_->host();
  url_.port = base_->port();
}

void Parser::shorten_path() {
  std::string& path = url_.path;
  // A file path that is only a drive letter ("/C:") is kept, so ".." cannot climb above the drive.
  if (kind_ == SchemeKind::File && path.size() == 3 &&
      is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
    return;
  }
  // Drops the last segment with its slash: "/a/b" becomes "/a", "/a" becomes "", and an empty path
  // stays empty.
  const auto last_slash = path.rfind('/');
  if (last_slash != std::string::npos) {
    path.resize(last_slash);
  }
}

void Parser::start_query() {
  url_.query.emplace();
  state_ = State::Query;
}

void Parser::start_fragment() {
  url_.fragment.emplace();
  state_ = State::Fragment;
}

Parser::Step Parser::scheme_start(int c) {
  if (is_ascii_alpha(c)) {
    buffer_ += ascii_lower(c);
    state_ = State::Scheme;
  } else {
    state_ = State::NoScheme;
    // The same byte is read again in NoScheme.
    --pointer_;
  }
  return {};
}

Parser::Step Parser::scheme(int c) {
  if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
    buffer_ += ascii_lower(c);
    return {};
  }
  if (c != ':') {
    // Not a scheme after all: read the whole input again as a relative reference.
    buffer_.clear();
    state_ = State::NoScheme;
    // The loop's increment turns -1 into 0, so the whole input is parsed again as a relative
    // reference, including the case where the end is reached without a ':'.
    pointer_ = -1;
    return {};
  }
  set_scheme(std::move(buffer_));
  // Clearing after the move makes the next user of buffer_ start from an empty string.
  buffer_.clear();
  if (kind_ == SchemeKind::File) {
    state_ = State::File;
  } else if (special() && base_ != nullptr && base_->scheme() == url_.scheme) {
    state_ = State::SpecialRelativeOrAuthority;
  } else if (special()) {
    state_ = State::SpecialAuthoritySlashes;
  } else if (remaining().starts_with('/')) {
    state_ = State::PathOrAuthority;
    // For "foo:/x", the '/' is skipped here and PathOrAuthority looks at the byte after it.
    ++pointer_;
  } else {
    url_.opaque_path = true;
    state_ = State::OpaquePath;
  }
  return {};
}

Parser::Step Parser::no_scheme(int c) {
  // Without a base nothing can be resolved, and a base with an opaque path allows only a
  // fragment-only reference such as "#x".
  if (base_ == nullptr || (base_->has_opaque_path() && c != '#')) {
    return std::unexpected(ParseErrorKind::RelativeUrlWithoutBase);
  }
  if (base_->has_opaque_path()) {
    set_scheme(std::string(base_->scheme()));
    url_.path = base_->path();
    url_.opaque_path = true;
    if (const auto base_query = base_->query()) {
      url_.query.emplace(*base_query);
    }
    // The current '#' is consumed, so the fragment starts with the next byte.
    start_fragment();
  } else if (!base_is_file()) {
    state_ = State::Relative;
    --pointer_;
  } else {
    state_ = State::File;
    --pointer_;
  }
  return {};
}

void Parser::special_relative_or_authority(int c) {
  // Only "//" leads to the authority; anything else is read again as a relative reference.
  if (c == '/' && remaining().starts_with('/')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = State::Relative;
    --pointer_;
  }
}

void Parser::path_or_authority(int c) {
  if (c == '/') {
    state_ = State::Authority;
  } else {
    state_ = State::Path;
    --pointer_;
  }
}

void Parser::relative(int c) {
  set_scheme(std::string(base_->scheme()));
  if (is_slash(c)) {
    state_ = State::RelativeSlash;
    return;
  }
  copy_base_authority();
  url_.path = base_->path();
  if (const auto base_query = base_->query()) {
    url_.query.emplace(*base_query);
  }
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    url_.query.reset();
    shorten_path();
    state_ = State::Path;
    --pointer_;
  }
}

void Parser::relative_slash(int c) {
  if (is_slash(c)) {
    state_ = special() ? State::SpecialAuthorityIgnoreSlashes : State::Authority;
  } else {
    copy_base_authority();
    state_ = State::Path;
    --pointer_;
  }
}

void Parser::special_authority_slashes(int c) {
  if (c == '/' && remaining().starts_with('/')) {
    ++pointer_;
  } else {
    // Without a second '/', the byte is read again by the next state, so "http:h" still reaches
    // the host.
    --pointer_;
  }
  state_ = State::SpecialAuthorityIgnoreSlashes;
}

void Parser::special_authority_ignore_slashes(int c) {
  if (c != '/' && c != '\\') {
    state_ = State::Authority;
    --pointer_;
  }
}

Parser::Step Parser::authority(int c) {
  if (c == '@') {
    if (at_sign_seen_) {
      // The '@' that ended the previous part is put back escaped: "a@b@h" gives the username
      // "a%40b".
      buffer_.insert(0, "%40");
    }
    at_sign_seen_ = true;
    for (char byte : buffer_) {
      if (byte == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_percent_encoded(password_token_seen_ ? url_.password : url_.username, byte,
                             kUserinfoSet);
    }
    buffer_.clear();
  } else if (ends_authority(c)) {
    if (at_sign_seen_ && buffer_.empty()) {
      return std::unexpected(ParseErrorKind::EmptyHost);
    }
    // Rewinds to the byte before the authority text so that Host reads it again from its first
    // byte: in "u@h/" at '/', buffer_ is "h" and the pointer goes back to the '@'.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::Host;
  } else {
    buffer_ += take_run(special() ? kSpecialAuthorityEnd : kAuthorityEnd);
  }
  return {};
}

Parser::Step Parser::host(int c) {
  if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) {
      return std::unexpected(ParseErrorKind::EmptyHost);
    }
    auto parsed = parse_host(buffer_, !special());
    if (!parsed) {
      return std::unexpected(parsed.error());
    }
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::Port;
  } else if (ends_authority(c)) {
    --pointer_;
    if (special() && buffer_.empty()) {
      return std::unexpected(ParseErrorKind::EmptyHost);
    }
    auto parsed = parse_host(buffer_, !special());
    if (!parsed) {
      return std::unexpected(parsed.error());
    }
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::PathStart;
  } else if (c == '[' || c == ']') {
    inside_brackets_ = c == '[';
    buffer_ += static_cast<char>(c);
  } else {
    buffer_ += take_run(special() ? kSpecialHostRunEnd : kHostRunEnd);
  }
  return {};
}

Parser::Step Parser::port(int c) {
  if (is_ascii_digit(c)) {
    // Leading zeros are fine, so the value is checked rather than the number of digits.
    port_value_ = port_value_.value_or(0) * 10 + static_cast<std::uint32_t>(c - '0');
    // The value is checked after every digit, so it stays at most 655359 and cannot wrap. Leading
    // zeros, as in ":0080", still give 80.
    if (*port_value_ > 65535) {
      return std::unexpected(ParseErrorKind::InvalidPort);
    }
    return {};
  }
  // Any byte other than a digit or an authority end, as in "h:8x", makes the port invalid.
  if (!ends_authority(c)) {
    return std::unexpected(ParseErrorKind::InvalidPort);
  }
  // "h:" with no digits leaves the port unset.
  if (port_value_) {
    const auto port = static_cast<std::uint16_t>(*port_value_);
    // A port equal to the scheme's default is stored as nothing, so ":80" on http and no port end
    // up the same.
    url_.port = port == default_port(kind_) ? std::nullopt : std::optional<std::uint16_t>(port);
  }
  state_ = State::PathStart;
  // The ending byte is read again by PathStart.
  --pointer_;
  return {};
}

void Parser::file(int c) {
  set_scheme("file");
  // The host starts empty and is replaced below only by a file base's host; a host after "//" is
  // set later in FileHost.
  url_.host = Host(EmptyHost{});
  if (c == '/' || c == '\\') {
    state_ = State::FileSlash;
  } else if (base_is_file()) {
    url_.host = base_->host();
    url_.path = base_->path();
    if (const auto base_query = base_->query()) {
      url_.query.emplace(*base_query);
    }
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEof) {
      url_.query.reset();
      // A drive letter in the input ("C:/x") replaces the base path entirely instead of resolving
      // against the base's directory.
      if (!starts_with_windows_drive_letter(rest_from_pointer())) {
        shorten_path();
      } else {
        url_.path.clear();
      }
      state_ = State::Path;
      --pointer_;
    }
  } else {
    state_ = State::Path;
    --pointer_;
  }
}

void Parser::file_slash(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::FileHost;
    return;
  }
  if (base_is_file()) {
    url_.host = base_->host();
    const auto base_first = first_segment(base_->path());
    if (!starts_with_windows_drive_letter(rest_from_pointer()) &&
        is_normalized_windows_drive_letter(base_first)) {
      url_.path += '/';
      url_.path += base_first;
    }
  }
  state_ = State::Path;
  --pointer_;
}

Parser::Step Parser::file_host(int c) {
  if (!(c == kEof || c == '/' || c == '\\' || c == '?' || c == '#')) {
    buffer_ += static_cast<char>(c);
    return {};
  }
  // The ending byte is read again by the next state.
  --pointer_;
  if (is_windows_drive_letter(buffer_)) {
    // "file://C:/x" names a drive, not a host: the buffer becomes the first path segment.
    state_ = State::Path;
  } else if (buffer_.empty()) {
    url_.host = Host(EmptyHost{});
    state_ = State::PathStart;
  } else {
    auto parsed = parse_host(buffer_, false);
    if (!parsed) {
      return std::unexpected(parsed.error());
    }
    const auto* domain = std::get_if<DomainName>(&parsed->value());
    url_.host =
        domain != nullptr && domain->ascii == "localhost" ? Host(EmptyHost{}) : std::move(*parsed);
    buffer_.clear();
    state_ = State::PathStart;
  }
  return {};
}

void Parser::path_start(int c) {
  if (special()) {
    state_ = State::Path;
    if (c != '/' && c != '\\') {
      --pointer_;
    }
  } else if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    state_ = State::Path;
    if (c != '/') {
      --pointer_;
    }
  }
}

void Parser::path(int c) {
  if (!(c == kEof || is_slash(c) || c == '?' || c == '#')) {
    // The segment's bytes up to the next terminator are encoded in one go, and the terminator ends
    // the segment on a later call.
    append_percent_encoded(buffer_, take_run(special() ? kSpecialPathSegmentEnd : kPathSegmentEnd),
                           kPathSet);
    return;
  }
  // Dot segments are checked on the encoded text, so "%2e%2e" counts as "..". A final ".." keeps
  // the slash: "/a/b/.." becomes "/a/".
  if (is_double_dot_segment(buffer_)) {
    shorten_path();
    if (!is_slash(c)) {
      url_.path += '/';
    }
  } else if (is_single_dot_segment(buffer_)) {
    if (!is_slash(c)) {
      url_.path += '/';
    }
  } else {
    // Only the first segment of a file path can be a drive letter, and "C|" is written as "C:".
    if (kind_ == SchemeKind::File && url_.path.empty() && is_windows_drive_letter(buffer_)) {
      buffer_[1] = ':';
    }
    // The terminating slash is not stored: each segment brings its own leading '/'.
    url_.path += '/';
    url_.path += buffer_;
  }
  buffer_.clear();
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  }
}

void Parser::opaque_path(int c) {
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c == ' ') {
    // A space right before '?' or '#' is escaped so that the path keeps it when the query or
    // fragment goes away.
    const auto rest = remaining();
    url_.path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
  } else if (c != kEof) {
    // In an opaque path, only controls and bytes from 0x7F up are escaped.
    append_percent_encoded(url_.path, take_run(kOpaquePathRunEnd), kC0ControlSet);
  }
}

void Parser::query(int c) {
  if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    // Special schemes also escape "'".
    append_percent_encoded(*url_.query, take_run(kQueryEnd),
                           special() ? kSpecialQuerySet : kQuerySet);
  }
}

void Parser::fragment(int c) {
  if (c != kEof) {
    append_percent_encoded(*url_.fragment, take_run(kInputEnd), kFragmentSet);
  }
}

}  // namespace

std::string_view without_tabs_and_newlines(std::string_view input, std::string& storage) {
  const auto is_tab_or_newline = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  // When there is nothing to drop, the input view itself is returned and storage stays untouched;
  // otherwise the result points into storage, which must outlive it.
  if (std::none_of(input.begin(), input.end(), is_tab_or_newline)) {
    return input;
  }
  storage.clear();
  storage.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) {
      storage += c;
    }
  }
  return storage;
}

std::expected<UrlRecord, ParseErrorKind> parse_url_record(std::string_view input, const Url* base) {
  std::string storage;
  const auto cleaned = without_tabs_and_newlines(trim_c0_controls_and_spaces(input), storage);
  // The cleaned view may point into storage, which lives until run returns. The record keeps its
  // own strings, so nothing refers to storage afterwards.
  return Parser(cleaned, base).run();
}

}  // namespace brelm::url::detail
