#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/url/url.hpp"
#include "shell/handles.hpp"

namespace brelm {

inline constexpr std::string_view LAST_PAGE_FILE = "last-page.txt";

// Pages that make no sense to reopen: sign-in, passwords, invitations, payment, welcome.
inline constexpr std::array<std::string_view, 12> EXCLUDED_PAGE_PREFIXES = {"/signin",
                                                                            "/forgot-password",
                                                                            "/update-password",
                                                                            "/set-password",
                                                                            "/accept-invite",
                                                                            "/accept",
                                                                            "/pay",
                                                                            "/welcome",
                                                                            "/fields/signin",
                                                                            "/fields/set-password",
                                                                            "/pulls/signin",
                                                                            "/pulls/set-password"};

// The file that remembers the page, or none when the data folder cannot be resolved.
std::optional<std::filesystem::path> last_page_path(const shell::App& app);

// The text to remember for an address on the home origin (its path, and "?" with the query when
// there is one), or none when the page is not worth reopening.
std::optional<std::string> restorable_page(const url::Url& address);

// Remembers the `main` window's page, or forgets the remembered one when the page is not worth
// reopening. Leaves the file alone while the offline screen shows. Failures are one line on
// standard error and go no further.
void save_last_page(const shell::App& app);

// The page that the file's text `stored` names, resolved against the home address: none unless
// the text is valid UTF-8 and, once trimmed, a path that stays on the home origin and is worth
// reopening.
std::optional<url::Url> remembered_page(std::string_view stored, const url::Url& home_address);

// The page to start on: the remembered page resolved against the home address when it passes every
// test, else the home address itself.
url::Url start_page(const shell::App& app, const url::Url& home_address);

}  // namespace brelm
