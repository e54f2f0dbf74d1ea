# The deployment settings of the release build. Demo and test builds pass their own values to
# brelm_program(); every value is checked when the program builds its context at start.
set(BRELM_BUNDLE_IDENTIFIER "app.brelm.desktop" CACHE STRING
    "Reverse-DNS bundle identifier; names the data and configuration folders")
set(BRELM_FRONTEND_DIST "https://app.brelm.com/" CACHE STRING
    "Production start address of the web app: https, path /")
# The release program reaches its web app over HTTPS only: a plain-http address would let anybody on
# the way rewrite the pages that call the program's commands. The demo and test builds pass loopback
# http addresses of their own to brelm_program().
string(TOLOWER "${BRELM_FRONTEND_DIST}" brelm_frontend_dist_lower)
if(NOT brelm_frontend_dist_lower MATCHES "^https://")
  message(FATAL_ERROR "BRELM_FRONTEND_DIST (`${BRELM_FRONTEND_DIST}`) must be an https address: "
                      "the release program loads its web app over HTTPS only")
endif()
set(BRELM_DEV_HOST "localhost" CACHE STRING "Host of the local development server (port 9000)")
set(BRELM_UPDATE_ENDPOINT "https://releases.brelm.com/desktop/latest.json" CACHE STRING
    "Address of the release manifest")
# A real minisign public key; its secret key is kept by the release process, never in this repository.
set(BRELM_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDZENTJENjAyQUI5RUU3QwpSV1I4N3JrcVlDM1YxdEFrNnF0YVhJd3BoVGNEbVVsNjl5eDFLQjBqK1A0R2xFODNSZG9iVDFrRQo="
    CACHE STRING "Minisign public key that verifies update packages (standard Base64 of the key file)")
set(BRELM_ACCESS_SERVICE_DOMAIN "cloudflareaccess.com" CACHE STRING
    "Domain whose subdomains host the access-control service's sign-in pages")

# The program's version: a release sets it (-DBRELM_VERSION=0.9.0). The update tests and the demo
# build the releases they install over one another with versions of their own.
set(BRELM_VERSION "0.3.0" CACHE STRING "The program's version, as a semantic version")

set(BRELM_SETTINGS_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/../src/config/build_settings.cpp.in")

# brelm_settings(<target> [BUNDLE_IDENTIFIER v] [FRONTEND_DIST v] [DEV_HOST v] [UPDATE_ENDPOINT v]
#                [UPDATE_PUBKEY v] [ACCESS_SERVICE_DOMAIN v] [VERSION v] [TEMPLATE file])
# An object library with one build_settings(); unset values take the cache variables. TEMPLATE is
# for test builds only: the end-to-end tests' build takes its start address from its environment.
function(brelm_settings target)
  set(keys BUNDLE_IDENTIFIER FRONTEND_DIST DEV_HOST UPDATE_ENDPOINT UPDATE_PUBKEY ACCESS_SERVICE_DOMAIN
           VERSION)
  cmake_parse_arguments(ARG "" "TEMPLATE;${keys}" "" ${ARGN})
  if(NOT ARG_TEMPLATE)
    set(ARG_TEMPLATE "${BRELM_SETTINGS_TEMPLATE}")
  endif()
  foreach(key IN LISTS keys)
    # An empty value ("UPDATE_PUBKEY \"\"") is a value too: it switches that setting off.
    if(DEFINED ARG_${key} OR key IN_LIST ARG_KEYWORDS_MISSING_VALUES)
      set(BRELM_SETTING_${key} "${ARG_${key}}")
    else()
      set(BRELM_SETTING_${key} "${BRELM_${key}}")
    endif()
  endforeach()
  set(BRELM_PROGRAM_NAME ${target})
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  configure_file("${ARG_TEMPLATE}" "${generated}" @ONLY)
  add_library(${target} OBJECT "${generated}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES BRELM_BUNDLE_IDENTIFIER
                                             "${BRELM_SETTING_BUNDLE_IDENTIFIER}")
  brelm_warnings(${target})
endfunction()

# brelm_program(<name> [settings as for brelm_settings]): the program with its own build settings.
# Its bundle identifier is the target's property BRELM_BUNDLE_IDENTIFIER.
function(brelm_program name)
  brelm_settings(${name}-settings ${ARGN})
  add_executable(${name} "${PROJECT_SOURCE_DIR}/src/app/app_main.cpp")
  target_link_libraries(${name} PRIVATE brelm_app brelm_shell_gtk ${name}-settings)
  get_target_property(identifier ${name}-settings BRELM_BUNDLE_IDENTIFIER)
  set_target_properties(${name} PROPERTIES BRELM_BUNDLE_IDENTIFIER "${identifier}")
  brelm_warnings(${name})
endfunction()
