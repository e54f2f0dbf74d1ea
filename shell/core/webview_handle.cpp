/*
 * Web-view operations on a handle made of an App and a label. The commands go through on_main: off
 * the main thread they report success once posted, and a later backend failure is not reported.
 * url alone waits for the main thread's answer, through ask_main. Each lambda captures the label
 * and arguments by value, since posted work may run after the call returns.
 */
#include <string>
#include <utility>

#include "shell/core/core.hpp"

namespace brelm::shell {

Result<void> WebView::eval(std::string script) const {
  return detail::on_main(app_, [label = label_, script = std::move(script)](Backend& backend) {
    return backend.eval(label, script);
  });
}

Result<void> WebView::navigate(const url::Url& address) const {
  return detail::on_main(app_, [label = label_, address](Backend& backend) {
    return backend.navigate(label, address);
  });
}

Result<void> WebView::reload() const {
  return detail::on_main(app_,
                         [label = label_](Backend& backend) { return backend.reload(label); });
}

Result<void> WebView::set_zoom(double factor) const {
  return detail::on_main(
      app_, [label = label_, factor](Backend& backend) { return backend.set_zoom(label, factor); });
}

Result<void> WebView::print() const {
  return detail::on_main(app_, [label = label_](Backend& backend) { return backend.print(label); });
}

Result<url::Url> WebView::url() const {
  return detail::ask_main<url::Url>(
      app_, [label = label_](Backend& backend) { return backend.current_url(label); });
}

}  // namespace brelm::shell
