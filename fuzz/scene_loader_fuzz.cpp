// Feeds arbitrary bytes to the scene loader: it must reject or load, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/lib/startup.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser runs on the first input only, so the types are registered once per
  // process, before any runtime exists.
  static bool registered = [] {
    app::registerAllTypes();
    return true;
  }();
  (void)registered;
  engine::Runtime rt(app::gameRuntimeOptions());
  rt.console().setStdout(false);
  std::string text(reinterpret_cast<const char*>(data), size);
  // A SceneError from loading, going live or stepping counts as a rejection; an exception of
  // another type leaves this function and ends the fuzz run.
  try {
    engine::SceneLoader loader(rt);
    auto scene = loader.loadSceneText(text, "fuzz.json", -2);
    scene->makeLive();
    for (int i = 0; i < 3; ++i) rt.step(engine::Runtime::kFixedDelta);
  } catch (const engine::SceneError&) {
  }
  return 0;
}
