// Glyphs made ahead on worker threads are the glyphs the atlas would make itself, handed over once
// each, whether they are asked for while the workers run or after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/font_face.h"

namespace engine::render {
namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSize = 48;

TEST(GlyphsAhead, HandsOverEachGlyphOnceAsTheFaceWouldMakeIt) {
  auto regular = FontFace::load(kRegular, kSize);
  auto bold = FontFace::load(kBold, kSize);
  ASSERT_TRUE(regular && bold);
  GlyphsAhead ahead({kRegular, kBold}, kSize);
  // Asked for at once, while the workers are still at it: what is ready comes from them, the
  // rest is left to the caller.
  std::vector<bool> fromAhead(2 * (GlyphsAhead::kLast - GlyphsAhead::kFirst + 1), false);
  size_t i = 0;
  for (size_t font = 0; font < 2; ++font) {
    for (uint32_t c = GlyphsAhead::kFirst; c <= GlyphsAhead::kLast; ++c, ++i) {
      GlyphImage image;
      if (!ahead.take(font, c, image)) continue;
      fromAhead[i] = true;
      const FontFace& face = font == 0 ? *regular : *bold;
      EXPECT_EQ(image, face.rasterise(c)) << "font " << font << " U+" << std::hex << c;
    }
  }
  ahead.wait();
  i = 0;
  for (size_t font = 0; font < 2; ++font) {
    for (uint32_t c = GlyphsAhead::kFirst; c <= GlyphsAhead::kLast; ++c, ++i) {
      GlyphImage image;
      EXPECT_EQ(ahead.take(font, c, image), !fromAhead[i]) << "font " << font << " U+" << std::hex << c;
      GlyphImage again;
      EXPECT_FALSE(ahead.take(font, c, again)) << "handed over twice";
    }
  }
  GlyphImage image;
  EXPECT_FALSE(ahead.take(0, 0xE9, image)) << "only printable ASCII is made ahead";
  EXPECT_FALSE(ahead.take(2, 'A', image)) << "no third font";
}

TEST(GlyphsAhead, AFontThatCannotBeReadGetsNothingAhead) {
  GlyphsAhead ahead({"/nonexistent/font.ttf", kRegular}, kSize);
  ahead.wait();
  GlyphImage image;
  EXPECT_FALSE(ahead.take(0, 'A', image));
  EXPECT_TRUE(ahead.take(1, 'A', image));
  EXPECT_FALSE(image.pixels.empty());
  EXPECT_GT(image.advance, 0);
  EXPECT_EQ(FontFace::load("/nonexistent/font.ttf", kSize), nullptr);
}

}  // namespace
}  // namespace engine::render
