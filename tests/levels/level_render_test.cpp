// render: the picture of a level, drawn without a window, shows each car in its colour on its
// spot, its run towards its gate, and the gates; it is written as a PNG of the picture's size.
#include <fstream>

#include "app/levels/level_render.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

using Render = LevelWorkbench;

TEST_F(Render, CarsRunsAndGatesLandWhereTheLevelHasThem) {
  const levels::CheckedLevel level = levels::checkLevelText(R"({"moves": 3, "cars": [
      {"id": "red", "spot": [0, -2], "color": "#e04848", "path": [[0, 20]]},
      {"id": "blue", "spot": [-3, -6], "heading": 90, "color": "#3f7fe6", "path": [[-1.5, -6], [-1.5, 20]]}],
    "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6], "heading": 0}]})",
                                                            "two cars");
  levels::RenderOptions o;
  const levels::Raster img = levels::renderLevel(level, o);
  // Has to use the same options as the render, or the samples would land elsewhere in the picture.
  auto at = [&](engine::Vec2 ground) {
    const engine::Vec2 p = levels::renderPixel(ground, o);
    return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // A channel may differ by at most 11, so a red of 224 matches 213 to 235.
  auto near = [](levels::Rgb a, levels::Rgb b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; };
  const levels::Rgb red = levels::rgbOf("#e04848"), blue = levels::rgbOf("#3f7fe6");
  EXPECT_TRUE(near(at({0.3f, -2.85f}), red)) << "red's body";
  EXPECT_TRUE(near(at({-2.3f, -6.3f}), blue)) << "blue's body";
  EXPECT_FALSE(near(at({0, 5}), red)) << "the run is drawn darker than the car";
  // (3, 5) lies on neither run, as red drives along x = 0 and blue along x = -1.5, so it shows the
  // bare lot to compare with.
  EXPECT_FALSE(near(at({0, 5}), at({3, 5}))) << "red's run crosses the empty lot to the gate";
  EXPECT_TRUE(near(at({-1.5f, 3}), at({-1.5f, 6}))) << "blue's run after its turn";
  // The gate is 12 wide around x = 0 and so reaches x = 6; x = 4 is clear of both runs.
  EXPECT_TRUE(near(at({4, 10}), levels::rgbOf("#35c06a"))) << "the gate";

  const std::string png = path("two.png");
  ASSERT_TRUE(img.writePng(png));
  std::ifstream f(png, std::ios::binary);
  // A PNG opens with an 8-byte signature, then the length and type of the IHDR chunk, so width
  // starts at byte 16 and height at byte 20. The zero fill makes a failed read miss the 'P' check.
  unsigned char header[24] = {};
  f.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[1], 'P');
  // Both sizes are big-endian: bytes 0, 0, 1, 144 give 256 + 144 = 400.
  const unsigned width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  const unsigned height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  EXPECT_EQ(width, static_cast<unsigned>(img.width()));
  EXPECT_EQ(height, static_cast<unsigned>(img.height()));
}

TEST_F(Render, TheToolDrawsAShippedLevelWithItsTapOrder) {
  const ToolRun r = tool({"render", shipped(8), "--out", path("eight.png"), "--order", "--scale", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::ifstream(path("eight.png")).good());
}

}  // namespace
}  // namespace levelstest
