/*
 * Keeps the first known reason why saved files may not last, whether noted by the program or, in a
 * browser build, found by the page. The page is asked anew at each query until a reason is known,
 * so a failure that appears later is still picked up.
 */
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
  if (!problem().empty()) return;
  const int size = pageStorageProblemSize();
  if (size <= 0) return;
  std::string reason(static_cast<size_t>(size) + 1, '\0');
  // The size passed includes the terminating zero that stringToUTF8 writes; the resize below drops
  // it again.
  pageStorageProblemCopy(reason.data(), size + 1);
  reason.resize(static_cast<size_t>(size));
  problem() = reason;
}
#else
void askPage() {}
#endif

}  // namespace

const std::string& lastingStorageProblem() {
  askPage();
  return problem();
}

void noteLastingStorageProblem(const std::string& reason) {
  if (problem().empty()) problem() = reason;
}

}  // namespace engine
