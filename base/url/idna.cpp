#include "base/url/idna.hpp"

#include <idn2.h>

#include <memory>

namespace brelm::url::detail {

namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

void append_ascii_lower_case(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += text;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
  }
}

// UTS #46 treats these as label separators besides '.': IDEOGRAPHIC FULL STOP, FULLWIDTH FULL
// STOP and HALFWIDTH IDEOGRAPHIC FULL STOP, here in UTF-8.
std::size_t separator_length(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.starts_with('.')) {
    return 1;
  }
  if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
      rest.starts_with("\xEF\xBD\xA1")) {
    return 3;
  }
  return 0;
}

struct Idn2Free {
  void operator()(char* text) const { idn2_free(text); }
};

bool is_a_label(std::string_view label) {
  return label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

// libidn2 works label by label on its own too, but handing it whole domains would apply its
// DNS length limits and its hyphen rules to labels the URL rules accept as plain ASCII. An
// "xn--" label still goes through it, so that its Punycode is checked.
bool append_label_to_ascii(std::string& out, std::string_view label) {
  if (is_ascii(label) && !is_a_label(label)) {
    append_ascii_lower_case(out, label);
    return true;
  }
  const std::string terminated(label);
  char* converted = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(terminated.c_str()),
                                reinterpret_cast<std::uint8_t**>(&converted), IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, Idn2Free> owned(converted);
  if (rc != IDN2_OK || owned == nullptr) {
    return false;
  }
  out += owned.get();
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  result.reserve(domain.size());
  if (is_ascii(domain)) {
    append_ascii_lower_case(result, domain);
  } else {
    std::size_t label_start = 0;
    for (std::size_t i = 0; i <= domain.size();) {
      const std::size_t separator = i < domain.size() ? separator_length(domain, i) : 0;
      if (i < domain.size() && separator == 0) {
        ++i;
        continue;
      }
      if (!append_label_to_ascii(result, domain.substr(label_start, i - label_start))) {
        return std::nullopt;
      }
      if (i == domain.size()) {
        break;
      }
      result += '.';
      i += separator;
      label_start = i;
    }
  }
  if (result.empty()) {
    return std::nullopt;
  }
  return result;
}

}  // namespace brelm::url::detail
