// The frame's copy into the window: the picture where it was put, the bars carrying its edges on,
// and a copy of a changed part leaving the rest of the window as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/render/gl.h"
#include "tests/render/gl_fixture.h"

namespace {

namespace gl = engine::render::gl;
using Pixel = std::array<int, 3>;

class FrameTargetTest : public render_test::GlTest {
 protected:
  static constexpr int kW = 100, kH = 200;  // the frame
  static constexpr int kX = 220, kY = 380;  // where it goes in the window, from its bottom-left corner

  /// Paints the frame: all `base`, its upper right quarter `corner`.
  void paint(Pixel base, Pixel corner) {
    target_->bind(kW, kH);
    fill(0, 0, kW, kH, base);
    fill(kW / 2, kH / 2, kW / 2, kH / 2, corner);
    gl::disable(gl::kScissorTest);
    target_->resolve();
  }

  static void fill(int x, int y, int w, int h, Pixel c) {
    gl::enable(gl::kScissorTest);
    gl::scissor(x, y, w, h);
    gl::clearColor(static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f, static_cast<float>(c[2]) / 255.0f, 1);
    gl::clear(gl::kColorBufferBit);
  }

  /// The window's pixel at (x, y), from its bottom-left corner.
  static Pixel window(int x, int y) {
    std::array<unsigned char, 4> p{};
    gl::bindFramebuffer(gl::kFramebuffer, 0);
    gl::pixelStorei(gl::kPackAlignment, 1);
    gl::readPixels(x, y, 1, 1, gl::kRgba, gl::kUnsignedByte, p.data());
    return {p[0], p[1], p[2]};
  }

  int windowWidth() const { return static_cast<int>(window_->drawableSize().x); }
  int windowHeight() const { return static_cast<int>(window_->drawableSize().y); }
};

constexpr Pixel kGreen{20, 200, 40}, kBlue{30, 60, 220}, kRed{230, 30, 30}, kWhite{255, 255, 255};

TEST_F(FrameTargetTest, ThePictureGoesWhereAskedAndTheBarsCarryItsEdgesOn) {
  const int ww = windowWidth(), wh = windowHeight();
  ASSERT_GT(ww, kX + kW);
  ASSERT_GT(wh, kY + kH);
  paint(kGreen, kBlue);
  target_->blitToWindow(kX, kY, ww, wh);
  struct Case {
    const char* where;
    int x, y;
    Pixel want;
  } cases[] = {
      {"inside, lower left", kX + 5, kY + 5, kGreen},
      {"inside, upper right", kX + kW - 5, kY + kH - 5, kBlue},
      {"left bar, low", 3, kY + 10, kGreen},
      {"right bar, high: the last column's blue", ww - 3, kY + kH - 10, kBlue},
      {"right bar, low", ww - 3, kY + 10, kGreen},
      {"above, right: the top row's blue", kX + kW - 2, wh - 2, kBlue},
      {"below, left", kX + 2, 2, kGreen},
      {"bottom-left corner", 0, 0, kGreen},
  };
  for (const Case& c : cases) EXPECT_EQ(window(c.x, c.y), c.want) << c.where;
}

TEST_F(FrameTargetTest, AChangedPartIsCopiedAloneOnlyWhereTheWindowHoldsTheLastCopy) {
  const int ww = windowWidth(), wh = windowHeight();
  paint(kGreen, kBlue);
  target_->blitToWindow(kX, kY, ww, wh);
  // The whole frame changes, but only a box inside it is said to have: the window takes that box.
  paint(kRed, kWhite);
  // Two boxes: the window takes those, and they are the window boxes copied.
  const engine::render::PixelBox box{10, 10, 30, 40}, other{60, 150, 70, 160};
  engine::render::PixelArea boxes(box);
  boxes.add(other);
  const auto copied = target_->blitToWindow(kX, kY, ww, wh, &boxes);
  EXPECT_EQ(window(kX + 15, kY + 20), kRed) << "inside the box";
  EXPECT_EQ(window(kX + 65, kY + 155), kWhite) << "inside the other";
  EXPECT_EQ(window(kX + 50, kY + 20), kGreen) << "outside them, as before";
  EXPECT_EQ(window(kX + kW - 5, kY + kH - 5), kBlue) << "outside them, as before";
  EXPECT_EQ(copied.size(), 2u);
  EXPECT_NE(std::find(copied.begin(), copied.end(), engine::render::PixelBox{kX + 10, kY + 10, kX + 30, kY + 40}), copied.end());

  // A box reaching the frame's edge reaches the bars too: all is copied.
  const engine::render::PixelArea edge(engine::render::PixelBox{0, 10, 30, 40});
  target_->blitToWindow(kX, kY, ww, wh, &edge);
  EXPECT_EQ(window(3, kY + 20), kRed) << "left bar";
  EXPECT_EQ(window(kX + kW - 5, kY + kH - 5), kWhite);

  // Put somewhere else (a shake, a resize), the window no longer holds the last copy there.
  paint(kGreen, kBlue);
  target_->blitToWindow(kX + 4, kY, ww, wh, &boxes);
  EXPECT_EQ(window(kX + kW - 5, kY + kH - 5), kBlue);
  EXPECT_EQ(window(kX + 50, kY + 20), kGreen);
}

}  // namespace
