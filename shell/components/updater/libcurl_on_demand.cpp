// The libcurl functions the updater calls, bound to the library when the first of them runs.
//
// Linked the usual way, libcurl would be loaded at every start of the program, with the TLS, SSH,
// LDAP and Kerberos libraries it needs, whose initialisers run before main(): about 25 ms before
// the window can open, for an update check that runs on a worker thread later. These definitions
// take the library's place when the program is linked; the first call loads libcurl and every
// call goes on to it unchanged. A function the updater starts to use needs its line here: the
// link fails until it has one.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The name libcurl's ABI has had since version 7.16.
constexpr const char* kLibcurl = "libcurl.so.4";

struct Libcurl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  // POSIX's way to turn dlsym's object pointer into a function pointer.
  *reinterpret_cast<void**>(&function) = dlsym(library, name);
  return function != nullptr;
}

// Every function, or none: a library that lacks one is not the libcurl this was written for.
Libcurl load() {
  void* library = dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "could not load %s: %s\n", kLibcurl, dlerror());
    return {};
  }
  Libcurl curl;
  const bool complete = bind(library, "curl_global_init", curl.global_init) &&
                        bind(library, "curl_easy_init", curl.easy_init) &&
                        bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                        bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                        bind(library, "curl_easy_perform", curl.easy_perform) &&
                        bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                        bind(library, "curl_slist_append", curl.slist_append) &&
                        bind(library, "curl_slist_free_all", curl.slist_free_all);
  if (!complete) {
    std::fprintf(stderr, "could not load %s: %s\n", kLibcurl, dlerror());
    return {};
  }
  return curl;
}

// Loaded once, by whichever thread asks first; kept for the life of the process.
const Libcurl& libcurl() {
  static const Libcurl loaded = load();
  return loaded;
}

}  // namespace

// Without the library no handle is ever made, so the calls that take one cannot arrive; the ones
// that make one fail as libcurl's own do when it cannot.
extern "C" {

CURLcode curl_global_init(long flags) {
  const auto& curl = libcurl();
  return curl.global_init != nullptr ? curl.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const auto& curl = libcurl();
  return curl.easy_init != nullptr ? curl.easy_init() : nullptr;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const auto& curl = libcurl();
  return curl.slist_append != nullptr ? curl.slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  libcurl().slist_free_all(list);
}

CURLcode curl_easy_perform(CURL* handle) {
  return libcurl().easy_perform(handle);
}

void curl_easy_cleanup(CURL* handle) {
  libcurl().easy_cleanup(handle);
}

// libcurl's own definitions start reading after the enum just the same; the calling convention
// passes an enum as the int it holds, which is what clang's warning about promotion is about.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one value, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  std::va_list values;
  va_start(values, option);
  const auto set = libcurl().easy_setopt;
  CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
  switch (option - option % 10000) {
    case CURLOPTTYPE_LONG:
      result = set(handle, option, va_arg(values, long));
      break;
    case CURLOPTTYPE_OBJECTPOINT:
    case CURLOPTTYPE_BLOB:
      result = set(handle, option, va_arg(values, void*));
      break;
    case CURLOPTTYPE_FUNCTIONPOINT:
      result = set(handle, option, va_arg(values, void (*)()));
      break;
    case CURLOPTTYPE_OFF_T:
      result = set(handle, option, va_arg(values, curl_off_t));
      break;
    default:
      break;
  }
  va_end(values);
  return result;
}

// Every kind of information is written through the one pointer the caller gives.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  std::va_list values;
  va_start(values, info);
  const CURLcode result = libcurl().easy_getinfo(handle, info, va_arg(values, void*));
  va_end(values);
  return result;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // extern "C"
