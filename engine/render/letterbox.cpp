/*
 * Fits the game's rectangle into the drawable, then converts points between the window and that
 * rectangle. Both conversions scale between window units and drawable pixels, flip y and shift by
 * the rectangle's corner, so they undo each other only when given the same sizes and the same
 * GameViewport.
 */
#include "engine/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

GameViewport letterbox(int drawableWidth, int drawableHeight, float gameAspect) {
  GameViewport v{0, 0, std::max(drawableWidth, 0), std::max(drawableHeight, 0)};
  if (gameAspect <= 0 || v.width == 0 || v.height == 0) return v;
  float windowAspect = static_cast<float>(v.width) / static_cast<float>(v.height);
  // A drawable wider than the game gets side bars: 1920 x 1080 at 4/3 gives width 1440 and x =
  // 240. Otherwise the bars go above and below: 1000 x 1000 at 2 gives height 500 and y = 250.
  if (windowAspect > gameAspect) {
    v.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.height) * gameAspect)));
    v.x = (drawableWidth - v.width) / 2;
  } else {
    v.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.width) / gameAspect)));
    v.y = (drawableHeight - v.height) / 2;
  }
  return v;
}

bool windowToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const GameViewport& game, Vec2& out) {
  // A window size of zero falls back to scale 1, which avoids dividing by zero.
  Vec2 scale(windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.0f, windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.0f);
  Vec2 drawable = windowPoint * scale;
  // Flips y before removing the bar: in a drawable 1200 high, 100 pixels from the top is 1100 from
  // the bottom.
  Vec2 p(drawable.x - static_cast<float>(game.x), (drawableSize.y - drawable.y) - static_cast<float>(game.y));
  Vec2 size(static_cast<float>(game.width), static_cast<float>(game.height));
  bool inside = p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y;
  out = glm::clamp(p, Vec2(0), size);
  return inside;
}

Vec2 screenToWindow(Vec2 screen, Vec2 windowSize, Vec2 drawableSize, const GameViewport& game) {
  Vec2 drawable(screen.x + static_cast<float>(game.x), drawableSize.y - (screen.y + static_cast<float>(game.y)));
  Vec2 scale(drawableSize.x > 0 ? windowSize.x / drawableSize.x : 1.0f, drawableSize.y > 0 ? windowSize.y / drawableSize.y : 1.0f);
  return drawable * scale;
}

}  // namespace engine::render
