#pragma once
// The project-made sprites, drawn by code into one RGBA texture when the window starts (on a
// worker thread while the window opens: prepareAhead()).
//
// The engine's own: "circle", "star", "heart", "check", "cross", "play", "gear"; after them the
// game's, registered as recipes (engine/sprite_recipe.h). Images are kSpriteSize pixels square,
// straight alpha, and look right tinted white (coloured ones carry their own colours; white parts
// take the tint).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/gl.h"

namespace engine::render {

inline constexpr int kSpriteSize = 128;

/// The sprite names above, in atlas order: the engine's own, then the registered ones.
std::vector<std::string> spriteNames();
/// RGBA rows, top row first, of one sprite; empty for an unknown name.
std::vector<uint8_t> makeSpriteImage(const std::string& name);

class SpriteAtlas {
 public:
  /// Starts drawing the sprites on a worker thread for the next atlas made (no GL needed): the
  /// window calls it before it opens.
  static void prepareAhead();
  /// Needs a current GL context.
  SpriteAtlas();
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  /// Texture coordinates (u0, v0 bottom, u1, v1 top) of a sprite, or nullopt for an unknown name.
  std::optional<Vec4> find(const std::string& name) const;
  gl::GLuint texture() const { return texture_; }

 private:
  std::vector<std::string> names_;  ///< what was drawn, in atlas order
  gl::GLuint texture_ = 0;
  int columns_ = 0;
  int atlasSize_ = 0;
};

}  // namespace engine::render
