#pragma once

#include "base/url/url.hpp"

namespace brelm {

// The web app's home address. Set once on the main thread during setup; read everywhere after.
// Returns nullptr until it is set.
const url::Url* home();

// Sets the home address; when it is already set, the earlier value stays.
void set_home(const url::Url& address);

}  // namespace brelm
