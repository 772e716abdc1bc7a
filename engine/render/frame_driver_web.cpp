#include <emscripten/emscripten.h>

#include "engine/render/frame_driver.h"

namespace engine::render {

namespace {

void oneFrame(void* arg) {
  auto* frame = static_cast<std::function<bool()>*>(arg);
  if ((*frame)()) return;
  emscripten_cancel_main_loop();
  delete frame;
}

}  // namespace

void runFrames(std::function<bool()> frame) {
  // Frames at the browser's display rate; the call does not return (the page stays live), and
  // nothing on the caller's stack may be used by the frames.
  emscripten_set_main_loop_arg(oneFrame, new std::function<bool()>(std::move(frame)), 0, 1);
}

}  // namespace engine::render
