/*
 * Looks up single pixels of a captured frame and saves the frame as a PNG.
 */
#include "engine/render/image_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::render {

Color FrameImage::at(int x, int yFromBottom) const {
  if (x < 0 || yFromBottom < 0 || x >= width || yFromBottom >= height) return Color(0);
  // Rows are stored top first, so y is flipped: in a 4 x 3 image (1, 0) is in row 2, at byte (2 *
  // 4 + 1) * 4 = 36.
  size_t i = (static_cast<size_t>(height - 1 - yFromBottom) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

bool writePng(const std::string& path, const FrameImage& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Works on a copy so that the caller's alpha values survive.
  std::vector<uint8_t> opaque = image.rgba;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, opaque.data(), image.width * 4) != 0;
}

}  // namespace engine::render
