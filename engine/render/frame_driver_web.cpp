#include <emscripten/emscripten.h>

#include "engine/render/frame_driver.h"

namespace engine::render {

namespace {

// What the frames cost, for the page (Module.vexlotFrames): the count, the sum and the worst of
// the time spent inside the game's frame callback, and for the frames that drew, their count and
// the number of fixed steps they ran and the sums of their steps' and drawing's time, in milliseconds.
EM_JS(void, noteFrame, (double ms, int drew, int steps, double stepsMs, double drawMs), {
  var f = Module['vexlotFrames'] || (Module['vexlotFrames'] = {count : 0, totalMs : 0, maxMs : 0, drawn : 0, steps : 0, stepsMs : 0, drawMs : 0});
  f.count++;
  f.totalMs += ms;
  if (ms > f.maxMs) f.maxMs = ms;
  if (!drew) return;
  f.drawn++;
  f.steps += steps;
  f.stepsMs += stepsMs;
  f.drawMs += drawMs;
});

// The cost of the frame being run, when it drew (noteFrameCost).
struct DrawnFrame {
  bool drew = false;
  int steps = 0;
  double stepsMs = 0;
  double drawMs = 0;
} drawn;

void oneFrame(void* arg) {
  auto* frame = static_cast<std::function<bool()>*>(arg);
  double start = emscripten_get_now();
  drawn = {};
  bool more = (*frame)();
  noteFrame(emscripten_get_now() - start, drawn.drew ? 1 : 0, drawn.steps, drawn.stepsMs, drawn.drawMs);
  if (more) return;
  emscripten_cancel_main_loop();
  delete frame;
}

}  // namespace

void noteFrameCost(int steps, double stepsMs, double drawMs) { drawn = {true, steps, stepsMs, drawMs}; }

void runFrames(std::function<bool()> frame) {
  // Frames at the browser's display rate. The call does not return (the page stays live): main's
  // locals stay where they are, but nothing it would do after this call runs.
  emscripten_set_main_loop_arg(oneFrame, new std::function<bool()>(std::move(frame)), 0, 1);
}

}  // namespace engine::render
