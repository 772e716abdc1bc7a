// Feeds arbitrary bytes to the level loader and the level tools: gameplay's reader and checks,
// the lot checks, the blocking model, the writer and the renderer. Each input must be rejected
// with a LevelFileError or go through, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lot/blocking_graph.h"
#include "app/levels/level_check.h"
#include "app/levels/level_render.h"
#include "app/levels/level_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const levels::CheckedLevel level = levels::checkLevelText(text, "fuzz.json");
    const lot::BlockingOrder order = lot::orderCars(lot::buildBlockingGraph(level.level, level.sweeps));
    (void)order;
    // What the writer writes reads back.
    (void)levels::checkLevelText(levels::levelToText(level.level, "again"), "again.json");
    levels::RenderOptions options;
    options.scale = 4;
    (void)levels::renderLevel(level, options);
  } catch (const LevelFileError&) {
  }
  return 0;
}
