#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelm::url::detail {

// UTS #46 ToASCII as URLs use it (non-transitional; hyphen and DNS length rules off). A domain
// made only of ASCII is just lower-cased; in any other domain the non-ASCII and "xn--" labels go
// through libidn2 and the remaining labels are lower-cased. Returns nothing when IDNA rejects the
// domain or maps it to nothing.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace brelm::url::detail
