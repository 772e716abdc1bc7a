/*
 * Draws a checked level as a flat picture seen from above, and tiles such pictures into a sheet.
 * Positions on the ground pass through renderPixel, which maps one fixed window to pixels, so
 * levels drawn at the same scale give pictures of equal size. Later shapes cover earlier ones, so
 * renderLevel works upwards: ground, gates, runs, coins, cars, title. The runs come from the
 * sweeps stored by the check, matched to the cars by index.
 */
#include "app/levels/level_render.h"

#include <algorithm>
#include <array>
#include <cmath>


namespace levels {

namespace {

using engine::Vec2;

constexpr Vec2 kViewMin{-9.0f, -14.0f};
constexpr Vec2 kViewMax{9.0f, 14.0f};

const Rgb kGrass = rgbOf("#7ccf6a");
const Rgb kKerb = rgbOf("#e9e4d8");
const Rgb kAsphalt = rgbOf("#4a5060");
const Rgb kBoard = rgbOf("#545b6c");
const Rgb kPaint = rgbOf("#c9ccd4");
const Rgb kGate = rgbOf("#35c06a");
const Rgb kSparkle = rgbOf("#e8f7ff");
const Rgb kSparkleCore = rgbOf("#8fd3ff");
const Rgb kInk = rgbOf("#1d1e22");
const Rgb kWhite = rgbOf("#ffffff");

std::vector<Vec2> pixels(const std::array<Vec2, 4>& corners, const RenderOptions& o) {
  std::vector<Vec2> out;
  for (Vec2 c : corners) out.push_back(renderPixel(c, o));
  return out;
}

void fillRect(Raster& img, Vec2 lo, Vec2 hi, Rgb c, const RenderOptions& o) {
  img.fillConvex({renderPixel(lo, o), renderPixel({hi.x, lo.y}, o), renderPixel(hi, o), renderPixel({lo.x, hi.y}, o)}, c);
}

// dir must be of unit length for size to be in ground units. The base lies size behind the tip and
// is 1.2 * size wide.
void arrowHead(Raster& img, Vec2 tip, Vec2 dir, float size, Rgb c, const RenderOptions& o) {
  const Vec2 side(-dir.y, dir.x);
  img.fillConvex({renderPixel(tip, o), renderPixel(tip - dir * size + side * size * 0.6f, o), renderPixel(tip - dir * size - side * size * 0.6f, o)}, c);
}

// The run as the car drives it: body centres from the spot until it is switched off.
std::vector<Vec2> runLine(const lot::CarSweep& s, const RenderOptions& o) {
  // Every third body is enough for a smooth line. The last is added separately so the line reaches
  // the end of the run: 11 bodies give 0, 3, 6, 9 and then 10. The sweep must hold at least one
  // body.
  std::vector<Vec2> line;
  for (size_t i = 0; i < s.bodies.size(); i += 3) line.push_back(renderPixel(s.bodies[i].centre, o));
  line.push_back(renderPixel(s.bodies.back().centre, o));
  return line;
}

}  // namespace

// Ground y grows upwards and picture rows grow downwards, hence the flip. At scale 20, (-9, 14)
// maps to (0, 0) and (0, 0) to (180, 280).
Vec2 renderPixel(Vec2 ground, const RenderOptions& o) { return {(ground.x - kViewMin.x) * o.scale, (kViewMax.y - ground.y) * o.scale}; }

Raster renderLevel(const CheckedLevel& checked, const RenderOptions& o) {
  const LevelDesc& level = checked.level;
  const Vec2 view = kViewMax - kViewMin;
  Raster img(static_cast<int>(std::lround(view.x * o.scale)), static_cast<int>(std::lround(view.y * o.scale)), kGrass);

  // The lot's own ground, as the level scene lays it: asphalt on a kerb.
  Vec2 lo, hi;
  lotGroundBounds(level, lo, hi);
  // The kerb is filled 0.3 larger and then covered by the asphalt, which leaves a rim 0.3 wide.
  fillRect(img, lo - Vec2(0.3f), hi + Vec2(0.3f), kKerb, o);
  fillRect(img, lo, hi, kAsphalt, o);

  for (const LevelExit& e : level.exits) {
    const lot::OrientedRect g = lot::gateRect(e);
    img.fillConvex(pixels(g.corners(), o), kGate);
    arrowHead(img, g.centre + g.forward * 0.45f, g.forward, 0.5f, kWhite, o);
  }

  // Runs under the cars, so a car sitting on another's way shows it.
  for (size_t i = 0; i < level.cars.size(); ++i) {
    const lot::CarSweep& s = checked.sweeps[i];
    const Rgb c = rgbOf(level.cars[i].color);
    img.strokePolyline(runLine(s, o), 0.16f * o.scale, shade(c, -0.25f), 0.85f);
    const lot::OrientedRect& last = s.bodies.back();
    // The tip is 0.5 ahead and the head 0.55 long, so its base overlaps the line's end by 0.05 and
    // no gap shows.
    arrowHead(img, last.centre + last.forward * 0.5f, last.forward, 0.55f, shade(c, -0.25f), o);
  }

  // The sparkle props, as the level scene draws them: a pale four-point star.
  for (const LevelCoin& coin : level.coins) {
    const Vec2 c = coin.at;
    const float reach = 0.36f, waist = 0.09f;
    // A four-point star is not convex, so it is built from two thin crossed diamonds that
    // fillConvex can take.
    img.fillConvex(pixels({c + Vec2(0, reach), c + Vec2(waist, 0), c - Vec2(0, reach), c - Vec2(waist, 0)}, o), kSparkle);
    img.fillConvex(pixels({c + Vec2(reach, 0), c + Vec2(0, waist), c - Vec2(reach, 0), c - Vec2(0, waist)}, o), kSparkle);
    img.fillCircle(renderPixel(c, o), 0.07f * o.scale, kSparkleCore);
  }

  for (size_t i = 0; i < level.cars.size(); ++i) {
    const LevelCar& car = level.cars[i];
    const lot::OrientedRect body = lot::parkedBody(car);
    img.fillConvex(pixels(lot::OrientedRect::at(car.spot, car.size + Vec2(0.35f, 0.4f), car.heading).corners(), o), kPaint);
    img.fillConvex(pixels(lot::OrientedRect::at(car.spot, car.size + Vec2(0.23f, 0.28f), car.heading).corners(), o), kBoard);
    const Rgb c = rgbOf(car.color);
    // The dark full body stays visible as an outline around the slightly shrunk one drawn over it.
    img.fillConvex(pixels(body.corners(), o), shade(c, -0.35f));
    img.fillConvex(pixels(body.grown(-0.06f).corners(), o), c);
    // Windscreen towards the front, so the heading reads at a glance.
    const Vec2 screenCentre = car.spot + body.forward * (car.size.y * 0.18f);
    img.fillConvex(pixels(lot::OrientedRect::at(screenCentre, {car.size.x * 0.7f, car.size.y * 0.16f}, car.heading).corners(), o),
                   rgbOf("#cfe3f2"));
    img.fillConvex(pixels(lot::OrientedRect::at(car.spot + body.forward * (car.size.y / 2 - 0.05f), {car.size.x * 0.7f, 0.08f}, car.heading).corners(), o),
                   rgbOf("#fff4b8"));
    // Set behind the centre to keep clear of the windscreen, which covers 0.10 to 0.26 of the
    // car's length ahead of it.
    const Vec2 label = renderPixel(car.spot - body.forward * (car.size.y * 0.2f), o);
    // Text scales in whole steps: 50 gives 2, and anything below 20 would give 0 without the max.
    const int textScale = std::max(1, static_cast<int>(o.scale / 20));
    // A car named in the order shows its place counted from 1, and the others show their id. An id
    // listed twice takes its first place.
    auto pos = std::find(o.order.begin(), o.order.end(), car.id);
    if (pos != o.order.end()) {
      const std::string n = std::to_string(pos - o.order.begin() + 1);
      img.fillCircle(label, 0.36f * o.scale, kWhite);
      img.drawText(n, label, textScale, kInk);
    } else {
      img.drawText(car.id, label, textScale, shade(c, -0.75f));
    }
  }

  if (!o.title.empty()) {
    const int textScale = std::max(1, static_cast<int>(o.scale / 16));
    img.drawText(o.title, {img.width() / 2.0f, 0.6f * o.scale}, textScale, kInk);
  }
  return img;
}

Raster contactSheet(const std::vector<Raster>& pictures, int columns) {
  // The clamp and pictures[0] below both need at least one picture.
  if (pictures.empty()) return Raster(1, 1, kGrass);
  columns = std::clamp(columns, 1, static_cast<int>(pictures.size()));
  // Rounds up so that a part-filled last row gets its space: 7 pictures in 3 columns take (7 + 2)
  // / 3 = 3 rows.
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  // Each cell takes the first picture's size, so the grid suits pictures of equal size.
  const int gap = 4, w = pictures[0].width(), h = pictures[0].height();
  Raster sheet(columns * (w + gap) + gap, rows * (h + gap) + gap, kInk);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    sheet.paste(pictures[i], gap + col * (w + gap), gap + row * (h + gap));
  }
  return sheet;
}

}  // namespace levels
