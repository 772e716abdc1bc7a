#include "engine/lasting_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

std::string& problem() {
  static std::string p;
  return p;
}

// The page's own reason, as last asked: it comes and goes (a copy that failed and one that went
// through after it), apart from a read that failed at start, which stays for the page load.
std::string& pageProblem() {
  static std::string p;
  return p;
}

#ifdef __EMSCRIPTEN__
// What the page found (web/pre.js, persist_web.cpp): the length of its reason in bytes, 0 for none.
EM_JS(int, pageStorageProblemSize, (), {
  var s = Module['vexlotPersist'];
  return s && s.problem ? lengthBytesUTF8(s.problem) : 0;
});
EM_JS(void, pageStorageProblemCopy, (char* out, int size), {
  stringToUTF8(Module['vexlotPersist'].problem, out, size);
});

void askPage() {
  const int size = pageStorageProblemSize();
  std::string& reason = pageProblem();
  if (size <= 0) {
    reason.clear();
    return;
  }
  reason.assign(static_cast<size_t>(size) + 1, '\0');
  pageStorageProblemCopy(reason.data(), size + 1);
  reason.resize(static_cast<size_t>(size));
}
#else
void askPage() {}
#endif

}  // namespace

const std::string& lastingStorageProblem() {
  if (!problem().empty()) return problem();
  askPage();
  return pageProblem();
}

void noteLastingStorageProblem(const std::string& reason) {
  if (problem().empty()) problem() = reason;
}

}  // namespace engine
