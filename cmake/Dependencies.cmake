# Every library comes from Debian's packages; tools/install-deps lists them.
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
# Reading large JSON texts (the page's set_menu) quickly; nlohmann's reader words the faults.
find_package(simdjson REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
# The updater: HTTP with TLS, and unpacking update packages.
find_package(CURL REQUIRED)
pkg_check_modules(ARCHIVE REQUIRED IMPORTED_TARGET libarchive)
# Ed25519 and BLAKE2b-512 for checking update packages' minisign signatures.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# The desktop backend: real windows and the WebKit web view (shell/gtk and its tests only).
if(NOT DEFINED BRELM_DESKTOP OR BRELM_DESKTOP)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
  # The Dock menu, served to the launcher as its quicklist.
  pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
endif()
