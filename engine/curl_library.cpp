#include "engine/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

namespace {

// Binds one symbol to `slot`; false when the library lacks it.
template <typename Fn>
bool bind(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::load(const std::string& file, std::string& error) {
  const std::string install = ": install the libcurl4 package (apt-get install libcurl4)";
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load " + file + " (" + (why ? why : "unknown reason") + ")" + install;
    return nullptr;
  }
  auto lib = std::make_unique<CurlLibrary>();
  const char* missing = nullptr;
  auto need = [&](const char* name, auto& slot) {
    if (!missing && !bind(handle, name, slot)) missing = name;
  };
  need("curl_global_init", lib->globalInit);
  need("curl_easy_init", lib->easyInit);
  need("curl_easy_setopt", lib->setopt);
  need("curl_easy_perform", lib->perform);
  need("curl_easy_getinfo", lib->getinfo);
  need("curl_easy_cleanup", lib->cleanup);
  need("curl_easy_strerror", lib->strerror);
  need("curl_slist_append", lib->slistAppend);
  need("curl_slist_free_all", lib->slistFreeAll);
  if (missing) {
    dlclose(handle);
    error = "cannot use " + file + ": it has no " + missing + install;
    return nullptr;
  }
  // Kept open for the rest of the process: handles and callbacks may outlive any owner here.
  return lib;
}

const CurlLibrary* curlLibrary(std::string* error) {
  // Never destroyed: a detached transfer thread may still be calling into it while the process
  // runs its exit handlers.
  static std::once_flag once;
  static const CurlLibrary* lib = nullptr;
  static const std::string* failure = nullptr;
  std::call_once(once, [] {
    auto* why = new std::string;
    failure = why;
    std::unique_ptr<CurlLibrary> loaded = CurlLibrary::load(CurlLibrary::kFile, *why);
    if (!loaded) return;
    if (CURLcode rc = loaded->globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
      *why = std::string("libcurl did not start: ") + loaded->strerror(rc);
      return;
    }
    lib = loaded.release();
  });
  if (!lib && error) *error = *failure;
  return lib;
}

}  // namespace engine
