#pragma once
// libcurl, loaded when the first transfer needs it (desktop only; a page uses the fetch API).
//
// The game links no libcurl: a run that never makes a request (most runs of the game, every
// headless one without an upload) never maps curl or its TLS and protocol libraries, dozens of
// shared objects. The first call of curlLibrary() opens libcurl.so.4, binds the few functions
// below and runs curl_global_init, once per process, from whichever thread comes first.
//
//   std::string why;
//   const engine::CurlLibrary* curl = engine::curlLibrary(&why);
//   if (!curl) return fail(why);  // "cannot load libcurl.so.4 (...): install the libcurl4 package"
//   CURL* handle = curl->easyInit();
//   curl->setopt(handle, CURLOPT_URL, url.c_str());   // the option's value as libcurl documents it
//
// The headers stay libcurl's own (types, option and error codes); only the calls go through here.
// Safe from any thread; the library is never unloaded. Call it first on the thread that starts a
// transfer thread, before starting it: libcurl's start (its TLS library's) on a detached thread can
// race the process's exit handlers and crash.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine {

struct CurlLibrary {
  /// The shared object loaded at run time.
  static constexpr const char* kFile = "libcurl.so.4";

  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  /// Variadic, as libcurl's own: pass each option the type its documentation gives (long,
  /// curl_off_t, a pointer); nothing checks it here.
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;

  /// Loads `file` and binds the functions, without curl_global_init. Null when it cannot be
  /// loaded or lacks one of them; `error` then names the file, the loader's reason and the
  /// package to install.
  static std::unique_ptr<CurlLibrary> load(const std::string& file, std::string& error);
};

/// The process's libcurl, loaded and initialised at the first call; null when it cannot be loaded
/// (every call then gives the same reason in `error`).
const CurlLibrary* curlLibrary(std::string* error = nullptr);

}  // namespace engine
