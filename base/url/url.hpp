#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/url/host.hpp"
#include "base/url/origin.hpp"
#include "base/url/parse_error.hpp"

namespace brelm::url {

namespace detail {
struct UrlRecord;
}

// A URL parsed the way the web engine parses it. The serialisation (href) is built once; the
// text accessors are views into it and stay valid until the Url is changed or destroyed.
class Url {
 public:
  // Input is UTF-8. Leading and trailing C0 controls and spaces are ignored, and so are tabs and
  // newlines anywhere. `base` resolves relative input and may be null.
  static std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const { return href_; }
  // Lower case, without the ':'.
  std::string_view scheme() const { return view(0, scheme_end_); }
  std::string_view username() const { return view(username_); }
  std::string_view password() const { return view(password_); }
  const std::optional<Host>& host() const { return host_; }
  // The serialised host ("" when there is none), without the port.
  std::string_view host_text() const { return view(host_text_); }
  // Only a port that differs from the scheme's default is kept.
  std::optional<std::uint16_t> port() const { return port_; }
  std::optional<std::uint16_t> port_or_default() const;
  // "mailto:x", "data:..." and other URLs without "//" or '/' after the scheme: the path is a
  // single opaque string rather than segments.
  bool has_opaque_path() const { return opaque_path_; }
  std::string_view path() const { return view(path_); }
  // Without the leading '?'; nothing when the URL has no '?', "" when it has an empty one.
  std::optional<std::string_view> query() const;
  // Without the leading '#'; nothing when the URL has no '#'.
  std::optional<std::string_view> fragment() const;

  // Replace the query or fragment, or remove it with nothing. The text is taken as the component
  // itself (no leading '?' or '#' is stripped): tabs and newlines are dropped and the rest is
  // percent-encoded as the parser would, so a '#' in a query stays part of the query.
  void set_query(std::optional<std::string_view> query);
  void set_fragment(std::optional<std::string_view> fragment);

  Origin origin() const;
  bool is_special() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  explicit Url(detail::UrlRecord&& record);

  std::string_view view(std::size_t begin, std::size_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }
  std::string_view view(Span span) const { return view(span.begin, span.end); }
  std::size_t query_end() const {
    return fragment_start_ == kAbsent ? href_.size() : fragment_start_;
  }

  std::string href_;
  std::size_t scheme_end_ = 0;
  Span username_;
  Span password_;
  Span host_text_;
  Span path_;
  std::size_t query_start_ = kAbsent;     // index of the '?'
  std::size_t fragment_start_ = kAbsent;  // index of the '#'
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
};

}  // namespace brelm::url
