#pragma once
// Frames as images: RGBA pixels, top row first, and PNG files of them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine::render {

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, top row first

  /// The colour at a pixel given with the origin bottom-left (like screen points), 0..1.
  Color at(int x, int yFromBottom) const;
};

/// Writes the image as an opaque PNG (alpha set to 255). Returns false when the file cannot be
/// written.
bool writePng(const std::string& path, const FrameImage& image);

}  // namespace engine::render
