/*
 * Public face of the parser. parse turns the record from parse_url_record into a Url whose
 * components are offsets into one href string. The setters rebuild href and move the offsets of
 * the components that follow. origin chooses a tuple or opaque origin by scheme.
 */
#include "base/url/url.hpp"

#include <limits>

#include "base/url/percent_encoding.hpp"
#include "base/url/scheme.hpp"
#include "base/url/url_parser.hpp"

namespace brelm::url {

std::expected<Url, ParseError> Url::parse(std::string_view input, const Url* base) {
  // Input longer than a 32-bit size can describe is refused before parsing; this is the limit the
  // Overflow message reports.
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(ParseError{ParseErrorKind::Overflow});
  }
  auto record = detail::parse_url_record(input, base);
  if (!record) {
    return std::unexpected(ParseError{record.error()});
  }
  return Url(std::move(*record));
}

std::optional<std::uint16_t> Url::port_or_default() const {
  return port_ ? port_ : detail::default_port(detail::classify_scheme(scheme()));
}

std::optional<std::string_view> Url::query() const {
  if (query_start_ == kAbsent) {
    return std::nullopt;
  }
  // Skips the '?' at query_start_ and stops at the '#' or at the end of href.
  return view(query_start_ + 1, query_end());
}

std::optional<std::string_view> Url::fragment() const {
  if (fragment_start_ == kAbsent) {
    return std::nullopt;
  }
  return view(fragment_start_ + 1, href_.size());
}

void Url::set_query(std::optional<std::string_view> query) {
  // Everything up to the end of the path is kept and the old query is dropped. The fragment is
  // copied back from the old href afterwards, so href_ is replaced only at the end.
  std::string rebuilt(href_, 0, path_.end);
  query_start_ = kAbsent;
  if (query) {
    std::string storage;
    query_start_ = rebuilt.size();
    rebuilt += '?';
    // storage backs the cleaned view only when tabs or newlines were dropped, and it lives until
    // the encoding call returns.
    detail::append_percent_encoded(rebuilt, detail::without_tabs_and_newlines(*query, storage),
                                   is_special() ? detail::kSpecialQuerySet : detail::kQuerySet);
  }
  if (fragment_start_ != kAbsent) {
    const std::size_t fragment_start = rebuilt.size();
    // The old fragment is appended from its '#', and fragment_start_ moves to where it now begins.
    rebuilt.append(href_, fragment_start_);
    fragment_start_ = fragment_start;
  }
  href_ = std::move(rebuilt);
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  // Cutting at query_end drops the old fragment and leaves everything before it unchanged, so no
  // other offset moves.
  href_.resize(query_end());
  fragment_start_ = kAbsent;
  if (fragment) {
    std::string storage;
    fragment_start_ = href_.size();
    href_ += '#';
    detail::append_percent_encoded(href_, detail::without_tabs_and_newlines(*fragment, storage),
                                   detail::kFragmentSet);
  }
}

bool Url::is_special() const {
  return detail::is_special(detail::classify_scheme(scheme()));
}

Origin Url::origin() const {
  switch (detail::classify_scheme(scheme())) {
    case detail::SchemeKind::Http:
    case detail::SchemeKind::Https:
    case detail::SchemeKind::Ws:
    case detail::SchemeKind::Wss:
    case detail::SchemeKind::Ftp:
      return Origin::make_tuple(std::string(scheme()), *host_, port_);
    case detail::SchemeKind::File:
      // Each call makes a new opaque identity, so two origin() results for the same file URL
      // compare unequal.
      return Origin::make_opaque();
    case detail::SchemeKind::NotSpecial:
      break;
  }
  if (scheme() == "blob") {
    // A blob URL belongs to the page that made it, whose URL is the blob's path.
    const auto inner = parse(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
      return inner->origin();
    }
  }
  return Origin::make_opaque();
}

}  // namespace brelm::url
