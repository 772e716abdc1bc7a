/*
 * Runs frames in a blocking loop on the caller's thread; the page hooks do nothing here.
 */
#include "engine/render/frame_driver.h"

namespace engine::render {

void runFrames(std::function<bool()> frame) {
  while (frame()) {
  }
}

void noteFrameCost(int, double, double) {}

void showToPage(Runtime*, std::function<Vec2(Vec2)>) {}

void addPageSpot(const std::string&, std::function<bool(Vec2, Vec2&)>) {}

}  // namespace engine::render
