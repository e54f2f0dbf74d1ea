/*
 * Decides where addresses from the `main` web view go. classify_link sorts them by scheme and
 * origin, using the home address and the access-service domain from the build settings.
 * handle_new_window acts on that class and always denies the window. allow_navigation looks at the
 * scheme only and hands mailto and tel to open_in_browser itself.
 */
#include "src/navigation/link_policy.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "shell/components/opener.hpp"
#include "src/config/app_config.hpp"
#include "src/config/build_settings.hpp"
#include "src/process/home.hpp"

namespace brelm {

namespace {

bool is_one_of(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  for (const std::string_view candidate : schemes) {
    if (scheme == candidate) return true;
  }
  return false;
}

// Subdomains of any depth match; the bare domain and hosts that merely end in its letters do not.
bool is_access_service_host(std::string_view host) {
  const std::string_view domain = ACCESS_SERVICE_DOMAIN();
  // An empty domain matches no host, and a host needs at least one character before the dot.
  if (domain.empty() || host.size() < domain.size() + 1) return false;
  // With domain "example.com", "login.example.com" gives the tail ".example.com" and matches.
  // "myexample.com" gives "yexample.com", which does not start with a dot.
  const std::string_view tail = host.substr(host.size() - domain.size() - 1);
  return tail[0] == '.' && tail.substr(1) == domain;
}

}  // namespace

std::string_view ACCESS_SERVICE_DOMAIN() {
  return config::build_settings().access_service_domain;
}

LinkClass classify_link(const url::Url& address) {
  const std::string_view scheme = address.scheme();
  if (is_one_of(scheme, {"about", "blob", "data"})) return LinkClass::InApp;
  if (is_one_of(scheme, {"mailto", "tel"})) return LinkClass::Browser;
  if (is_one_of(scheme, {"http", "https"})) {
    const url::Url* home_address = home();
    // Before set_home has run, no address counts as the home origin, so such web links go to the
    // browser.
    if (home_address != nullptr && address.origin() == home_address->origin()) {
      return LinkClass::InApp;
    }
    // Plain http on the access-service domain still goes to the browser.
    if (scheme == "https" && is_access_service_host(address.host_text())) return LinkClass::InApp;
    return LinkClass::Browser;
  }
  return LinkClass::Refuse;
}

bool allow_navigation(const shell::App& app, const url::Url& address) {
  const std::string_view scheme = address.scheme();
  if (is_one_of(scheme, {"about", "blob", "data", "http", "https"})) return true;
  // mailto and tel go to the system while the web view stays where it is; any other scheme is
  // refused without a word.
  if (is_one_of(scheme, {"mailto", "tel"})) open_in_browser(app, address);
  return false;
}

shell::NewWindowResponse handle_new_window(const shell::App& app, const url::Url& address) {
  switch (classify_link(address)) {
    case LinkClass::InApp:
      if (const auto window = app.window(config::MAIN_WINDOW_LABEL)) {
        // A failed load is reported. When there is no `main` window, the address is dropped
        // silently.
        if (auto navigated = window->webview().navigate(address); !navigated) {
          fmt::print(stderr, "could not open the page: {}\n", navigated.error().message);
        }
      }
      break;
    case LinkClass::Browser:
      open_in_browser(app, address);
      break;
    case LinkClass::Refuse:
      break;
  }
  // The answer is Deny for every class, so the web view never opens a second window itself.
  return shell::NewWindowResponse::Deny;
}

void open_in_browser(const shell::App& app, const url::Url& address) {
  if (auto opened = shell::opener_open_url(app, address.href()); !opened) {
    fmt::print(stderr, "could not open {} in the browser: {}\n", address.href(),
               opened.error().message);
  }
}

}  // namespace brelm
