#include <emscripten/emscripten.h>

#include "engine/render/frame_driver.h"

namespace engine::render {

namespace {

// What the frames cost, for the page (Module.vexlotFrames): the count, the sum and the worst of
// the time spent inside the game's frame callback, in milliseconds.
EM_JS(void, noteFrame, (double ms), {
  var f = Module['vexlotFrames'] || (Module['vexlotFrames'] = {count : 0, totalMs : 0, maxMs : 0});
  f.count++;
  f.totalMs += ms;
  if (ms > f.maxMs) f.maxMs = ms;
});

void oneFrame(void* arg) {
  auto* frame = static_cast<std::function<bool()>*>(arg);
  double start = emscripten_get_now();
  bool more = (*frame)();
  noteFrame(emscripten_get_now() - start);
  if (more) return;
  emscripten_cancel_main_loop();
  delete frame;
}

}  // namespace

void runFrames(std::function<bool()> frame) {
  // Frames at the browser's display rate. The call does not return (the page stays live): main's
  // locals stay where they are, but nothing it would do after this call runs.
  emscripten_set_main_loop_arg(oneFrame, new std::function<bool()>(std::move(frame)), 0, 1);
}

}  // namespace engine::render
