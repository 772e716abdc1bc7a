#include "engine/render/frame_driver.h"

namespace engine::render {

void runFrames(std::function<bool()> frame) {
  while (frame()) {
  }
}

}  // namespace engine::render
