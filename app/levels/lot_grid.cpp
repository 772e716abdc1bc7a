#include "app/levels/lot_grid.h"

#include <algorithm>
#include <cmath>

#include "app/levels/gate_fit.h"

namespace levels {

namespace {

using engine::Vec2;

// Gates sit just outside the outermost rows and columns; paths run on until the car has cleared
// its gate and finished its exit run.
constexpr float kGateDepth = 0.6f;
constexpr float kGateOffset = 0.35f;
// Past the gate far enough for the exit run (the exit delay at full speed) to end on the road.
constexpr float kRunOut = 9.5f;
// A crosswise car needs this much of the aisle's length.
constexpr float kCrosswisePitch = 2.7f;

std::string rowLetter(int row) { return std::string(1, static_cast<char>('A' + row)); }

}  // namespace

bool LotLayout::setRows(const std::string& pattern) {
  std::vector<RowKind> parsed;
  for (char c : pattern) {
    if (c == 'B' || c == 'b')
      parsed.push_back(RowKind::Bays);
    else if (c == 'A' || c == 'a')
      parsed.push_back(RowKind::Aisle);
    else
      return false;
  }
  if (parsed.empty() || static_cast<int>(parsed.size()) > kMaxRows) return false;
  rows = std::move(parsed);
  return true;
}

std::string LotLayout::rowPattern() const {
  std::string s;
  for (RowKind k : rows) s += k == RowKind::Bays ? 'B' : 'A';
  return s;
}

LotGrid buildLotGrid(LotLayout layout) {
  if (static_cast<int>(layout.rows.size()) > kMaxRows) layout.rows.resize(kMaxRows);
  layout.columns = std::clamp(layout.columns, 1, kMaxColumns);
  LotGrid g;
  g.layout = layout;
  const int rows = static_cast<int>(layout.rows.size());
  const float top = rows * kRowPitch / 2;
  const float halfWidth = layout.columns * kColumnPitch / 2;
  auto rowZ = [&](int r) { return top - (static_cast<float>(r) + 0.5f) * kRowPitch; };
  auto columnX = [&](int c) { return (static_cast<float>(c) - (layout.columns - 1) / 2.0f) * kColumnPitch; };
  // The gates stand at the board's edges whatever the size of the lot; a level made is then
  // given gates fitted to its own cars (gate_fit.h).
  // Side gates stand past a turn at the outermost column (a turning car's corners swing out).
  const float gateZ = kMaxRows * kRowPitch / 2 + kGateOffset,
              gateX = (kMaxColumns - 1) * kColumnPitch / 2 + kTurnClearance + kGateDepth / 2;
  const float northEnd = gateZ + kRunOut, southEnd = -northEnd;
  const float eastEnd = gateX + kRunOut, westEnd = -eastEnd;

  if (layout.northExit) g.exits.push_back({"north", {0, gateZ}, {2 * gateX - 0.1f, kGateDepth}, 0});
  if (layout.southExit) g.exits.push_back({"south", {0, -gateZ}, {2 * gateX - 0.1f, kGateDepth}, 180});
  std::vector<int> aisles;
  for (int r = 0; r < rows; ++r) {
    if (layout.rows[static_cast<size_t>(r)] != RowKind::Aisle) continue;
    aisles.push_back(r);
    if (!layout.sideExits) continue;
    g.exits.push_back({"east " + rowLetter(r), {gateX, rowZ(r)}, {kRowPitch, kGateDepth}, 90});
    g.exits.push_back({"west " + rowLetter(r), {-gateX, rowZ(r)}, {kRowPitch, kGateDepth}, 270});
  }

  const int crosswise = std::max(1, static_cast<int>(std::floor(2 * halfWidth / kCrosswisePitch)));
  const float crossPitch = 2 * halfWidth / static_cast<float>(crosswise);
  // From a point of an aisle, out along the aisle and through its side gate, or along it to a
  // column and up or down that column through the north or south gate.
  auto aisleRoutes = [&](int slot, float heading, std::vector<Vec2> start, float fromX, float za, bool eastward, bool turned) {
    const float sideEnd = eastward ? eastEnd : westEnd;
    if (layout.sideExits) {
      std::vector<Vec2> p = start;
      p.push_back({sideEnd, za});
      g.options.push_back({slot, heading, p, turned});
    }
    if (!layout.turns) return;
    for (int c = 0; c < layout.columns; ++c) {
      const float x = columnX(c);
      if (eastward ? x < fromX + 0.5f : x > fromX - 0.5f) continue;
      for (float end : {northEnd, southEnd}) {
        if ((end > 0 && !layout.northExit) || (end < 0 && !layout.southExit)) continue;
        std::vector<Vec2> p = start;
        p.push_back({x, za});
        p.push_back({x, end});
        g.options.push_back({slot, heading, p, true});
      }
    }
  };
  for (int r = 0; r < rows; ++r) {
    const float z = rowZ(r);
    if (layout.rows[static_cast<size_t>(r)] == RowKind::Aisle) {
      for (int k = 0; k < crosswise; ++k) {
        const int slot = static_cast<int>(g.slots.size());
        const float x = (static_cast<float>(k) - (crosswise - 1) / 2.0f) * crossPitch;
        g.slots.push_back({rowLetter(r) + "x" + std::to_string(k + 1), {x, z}, r, k, true});
        aisleRoutes(slot, 90, {}, x, z, true, false);
        aisleRoutes(slot, 270, {}, x, z, false, false);
      }
      continue;
    }
    for (int c = 0; c < layout.columns; ++c) {
      const int slot = static_cast<int>(g.slots.size());
      const float x = columnX(c);
      g.slots.push_back({rowLetter(r) + std::to_string(c + 1), {x, z}, r, c, false});
      if (layout.northExit) g.options.push_back({slot, 0, {{x, northEnd}}, false});
      if (layout.southExit) g.options.push_back({slot, 180, {{x, southEnd}}, false});
      if (!layout.turns) continue;
      for (int a : aisles) {
        const float heading = a < r ? 0.0f : 180.0f;
        const float za = rowZ(a);
        aisleRoutes(slot, heading, {{x, za}}, x, za, true, true);
        aisleRoutes(slot, heading, {{x, za}}, x, za, false, true);
      }
    }
  }

  g.neighbours.resize(g.slots.size());
  for (size_t i = 0; i < g.slots.size(); ++i)
    for (size_t k = 0; k < g.slots.size(); ++k) {
      if (i == k) continue;
      const Vec2 d = glm::abs(g.slots[i].centre - g.slots[k].centre);
      if (d.y < kRowPitch * 1.1f && d.x < (g.slots[i].crosswise || g.slots[k].crosswise ? crossPitch : kColumnPitch) * 1.1f)
        g.neighbours[i].push_back(static_cast<int>(k));
    }
  return g;
}

}  // namespace levels
