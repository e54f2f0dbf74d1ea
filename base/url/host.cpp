/*
 * Serializes a Host by visiting its variant with HostAppender, which appends each alternative's
 * text to the caller's string; serialize simply starts from an empty one.
 */
#include "base/url/host.hpp"

#include "base/url/ip_address.hpp"

namespace brelm::url {

namespace {

struct HostAppender {
  std::string& out;

  void operator()(const DomainName& domain) const { out += domain.ascii; }
  void operator()(const Ipv4Address& address) const { detail::append_ipv4(out, address); }
  void operator()(const Ipv6Address& address) const {
    out += '[';
    detail::append_ipv6(out, address);
    out += ']';
  }
  void operator()(const OpaqueHost& host) const { out += host.text; }
  // A present but empty host adds nothing, so its serialized text is empty.
  void operator()(const EmptyHost&) const {}
};

}  // namespace

void Host::append_serialized(std::string& out) const {
  std::visit(HostAppender{out}, value_);
}

std::string Host::serialize() const {
  std::string out;
  append_serialized(out);
  return out;
}

}  // namespace brelm::url
