/*
 * Builds and shows an offline page for an address that does not answer, and runs the reachability
 * probe off the calling thread. offline_page_address fills the embedded page's placeholder with
 * the target as a script string and percent-encodes the whole page into a `data:` address.
 * load_or_offline probes first, then navigates, reloads or shows that page. The spawn functions
 * move the window and address into detached threads, so callers never wait for the probe.
 */
#include "src/navigation/offline_screen.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "embedded/offline_html.hpp"
#include "src/navigation/reachability.hpp"
#include "src/process/fatal.hpp"

namespace brelm {

namespace {

constexpr std::string_view kTargetPlaceholder = "__TARGET__";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A double-quoted script string; "<" is escaped so the target can never close the script element.
std::string script_string_literal(std::string_view target) {
  std::string literal(target);
  // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
  replace_all(literal, "\\", "\\\\");
  replace_all(literal, "\"", "\\\"");
  literal = fmt::format("\"{}\"", literal);
  replace_all(literal, "<", "\\u003c");
  return literal;
}

// These are the unreserved URI characters; every other byte is percent-encoded.
bool stays_unescaped(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

}  // namespace

std::string_view OFFLINE_HTML() {
  return embedded::offline_html;
}

std::string offline_page_address(std::string_view target) {
  // Each placeholder is replaced once, left to right, so a placeholder text inside the target is
  // never replaced again.
  std::string page(OFFLINE_HTML());
  replace_all(page, kTargetPlaceholder, script_string_literal(target));
  std::string address = "data:text/html;charset=utf-8,";
  // Reserves for the worst case, where every byte becomes the three characters "%XX".
  address.reserve(address.size() + page.size() * 3);
  for (const char character : page) {
    const auto byte = static_cast<unsigned char>(character);
    if (stays_unescaped(byte)) {
      address.push_back(character);
    } else {
      // Each byte becomes two uppercase hex digits: a space becomes "%20", and each byte of a
      // multi-byte UTF-8 character is encoded on its own.
      address.append(fmt::format("%{:02X}", byte));
    }
  }
  return address;
}

void show_offline_screen(const shell::Window& window, std::string_view target) {
  const auto address = url::Url::parse(offline_page_address(target));
  // A parse failure is only reported, and the window keeps its current page.
  if (!address) {
    fmt::print(stderr, "offline screen address is invalid: {}\n", address.error().message());
    return;
  }
  if (auto shown = window.webview().navigate(*address); !shown) {
    fmt::print(stderr, "could not show the offline screen: {}\n", shown.error().message);
  }
}

void load_or_offline(const shell::Window& window, const url::Url& target, bool reload) {
  // When the target does not answer, the offline page for its href replaces both the reload and
  // the navigation.
  if (!is_reachable(target)) return show_offline_screen(window, target.href());
  if (reload) {
    (void)window.webview().reload();
  } else if (auto opened = window.webview().navigate(target); !opened) {
    fmt::print(stderr, "could not open Brelm: {}\n", opened.error().message);
  }
}

void startup_probe(const shell::Window& window, const url::Url& start) {
  // When the start page answers, the window is left as it is.
  if (!is_reachable(start)) show_offline_screen(window, start.href());
}

void spawn_load_thread(shell::Window window, url::Url target, bool reload) {
  // The href is taken before `target` is moved into the thread, so the catch block can still name
  // it.
  const std::string address = target.href();
  try {
    // The thread owns its moved copies of the window and target, so it can outlive the caller.
    std::thread([window = std::move(window), target = std::move(target), reload] {
      load_or_offline(window, target, reload);
    }).detach();
  } catch (const std::system_error& error) {
    // Only this load is lost: the window keeps its page, and the user can ask again.
    fmt::print(stderr, "could not start loading {}: {}\n", address, error.what());
  }
}

void spawn_startup_probe(shell::Window window, url::Url start) {
  try {
    std::thread([window = std::move(window), start = std::move(start)] {
      startup_probe(window, start);
    }).detach();
  } catch (const std::system_error& error) {
    // Does not return: the process aborts here.
    stop_at_once("could not start the start-up probe", error.what());
  }
}

}  // namespace brelm
