#pragma once

#include <string_view>

#include "base/url/url.hpp"
#include "shell/events.hpp"
#include "shell/handles.hpp"

namespace brelm {

enum class LinkClass {
  InApp,    // load in the `main` window
  Browser,  // hand to the system's default handler
  Refuse,   // do nothing with it
};

// The domain of the access-control service whose sign-in pages must open inside the window.
std::string_view ACCESS_SERVICE_DOMAIN();

// Sorts an address: the home origin and the access service's https subdomains stay in the app;
// other web addresses, mail and telephone go to the system; every other scheme is refused.
LinkClass classify_link(const url::Url& address);

// The navigation hook of the `main` web view: decides by scheme alone.
bool allow_navigation(const shell::App& app, const url::Url& address);

// The new-window hook of the `main` web view: never lets a window open; loads the address in
// `main`, hands it to the system or drops it, by its class.
shell::NewWindowResponse handle_new_window(const shell::App& app, const url::Url& address);

// Hands an address to the system's default handler; a failure is one line on standard error.
void open_in_browser(const shell::App& app, const url::Url& address);

}  // namespace brelm
