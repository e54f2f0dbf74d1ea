#include <string>

#include "base/url/url.hpp"
#include "base/url/url_record.hpp"

namespace brelm::url {

// Builds the href in one go and remembers where each component sits in it.
Url::Url(detail::UrlRecord&& record)
    : host_(std::move(record.host)), port_(record.port), opaque_path_(record.opaque_path) {
  std::size_t length = record.scheme.size() + 1 + record.path.size();
  if (host_) {
    length += 2 + record.username.size() + record.password.size() + 2 + 64;
  }
  length += record.query ? record.query->size() + 1 : 0;
  length += record.fragment ? record.fragment->size() + 1 : 0;
  href_.reserve(length);

  href_ += record.scheme;
  scheme_end_ = href_.size();
  href_ += ':';
  if (host_) {
    href_ += "//";
    username_.begin = href_.size();
    href_ += record.username;
    username_.end = href_.size();
    password_ = {href_.size(), href_.size()};
    if (!record.password.empty()) {
      href_ += ':';
      password_.begin = href_.size();
      href_ += record.password;
      password_.end = href_.size();
    }
    if (!record.username.empty() || !record.password.empty()) {
      href_ += '@';
    }
    host_text_.begin = href_.size();
    host_->append_serialized(href_);
    host_text_.end = href_.size();
    if (record.port) {
      href_ += ':';
      href_ += std::to_string(*record.port);
    }
  } else {
    username_ = password_ = host_text_ = {href_.size(), href_.size()};
    // Without the "/." a path starting with "//" would read back as an authority.
    if (!record.opaque_path && record.path.starts_with("//")) {
      href_ += "/.";
    }
  }
  path_.begin = href_.size();
  href_ += record.path;
  path_.end = href_.size();
  if (record.query) {
    query_start_ = href_.size();
    href_ += '?';
    href_ += *record.query;
  }
  if (record.fragment) {
    fragment_start_ = href_.size();
    href_ += '#';
    href_ += *record.fragment;
  }
}

}  // namespace brelm::url
