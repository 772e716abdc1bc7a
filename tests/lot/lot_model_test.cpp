// Which parked cars can leave right now, on states taken from the shipped levels: cars tapped and
// gone, cars still in motion, and cars pushed off their spots. The car the hint would name is
// then tapped in the real game, in the level scene, and must leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/levels/level_play.h"
#include "app/lib/startup.h"
#include "gameplay/level_file.h"
#include "lot/lot_model.h"

namespace lottest {
namespace {

using Ids = std::vector<std::string>;

LevelDesc shippedLevel(int index) {
  return loadLevelFile(app::gameRuntimeOptions().assetDir + "/" + levelFileName(index), levelFileName(index));
}

int carIndex(const LevelDesc& level, const std::string& id) {
  for (size_t i = 0; i < level.cars.size(); ++i)
    if (level.cars[i].id == id) return static_cast<int>(i);
  ADD_FAILURE() << "no car " << id;
  return 0;
}

std::string joined(const Ids& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : " ") + id;
  return out;
}

Ids split(const std::string& text) {
  Ids out;
  std::istringstream in(text);
  for (std::string id; in >> id;) out.push_back(id);
  return out;
}

struct LotCase {
  const char* name;
  int level;
  const char* gone;    ///< tapped, left and switched off, in tap order
  const char* moving;  ///< tapped and not gone yet
  const char* free;    ///< the cars the hint may name
};

const LotCase kCases[] = {
    {"tutorial at the start: blue waits behind red", 0, "", "", "red green"},
    {"tutorial with red gone", 0, "red", "", "blue green"},
    {"tutorial with red still driving: blue's run is red's road", 0, "", "red", "green"},
    {"tutorial with red and green driving: nothing until they are out", 0, "", "red green", ""},
    {"tutorial, the last car", 0, "red green", "", "blue"},
    {"level 13 at the start", 12, "", "", "Bx1 Ex1 Ex3"},
    {"level 13 halfway", 12, "Bx1 Ex1 Ex3 Bx2 C1 D2 D7", "", "A2 A4 Bx3"},
    {"level 13 halfway with a car driving across Bx3's road", 12, "Bx1 Ex1 Ex3 Bx2 C1 D2", "D7", "A2 A4"},
    {"densest level at the start", 34, "", "", "A2 A4 Bx4 Gx2"},
    {"densest level, ten cars out", 34, "A2 A4 Bx4 Gx2 A6 A7 Bx1 F3 F4 F6", "", "Bx2 C2 Dx2 E6"},
    {"densest level, eight cars out and one driving", 34, "A2 A4 Bx4 Gx2 A6 A7 Bx1 F3", "F4", "Bx2 C2"},
    {"densest level, the four cars free at the start all driving", 34, "", "A2 A4 Bx4 Gx2", ""},
    {"densest level, one car left", 34, "A2 A4 Bx4 Gx2 A6 A7 Bx1 F3 F4 F6 Bx2 C2 Dx2 E6 A1 Dx3 Gx1 Dx1 F5 C5 A5 E1 Gx4 F7 E7 C8 F1 F2 E2",
     "", "A8"},
};

struct LotState {
  LevelDesc level;
  std::vector<lot::CarNow> cars;
};

LotState stateOf(const LotCase& c) {
  LotState s{shippedLevel(c.level), {}};
  s.cars.resize(s.level.cars.size());
  for (const std::string& id : split(c.gone)) s.cars[static_cast<size_t>(carIndex(s.level, id))].state = lot::CarState::Gone;
  for (const std::string& id : split(c.moving)) s.cars[static_cast<size_t>(carIndex(s.level, id))].state = lot::CarState::Moving;
  return s;
}

Ids idsOf(const LevelDesc& level, const std::vector<int>& cars) {
  Ids out;
  for (int c : cars) out.push_back(level.cars[static_cast<size_t>(c)].id);
  return out;
}

TEST(LotModel, NamesTheParkedCarsThatCanLeaveNow) {
  for (const LotCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const LotState s = stateOf(c);
    const lot::LotModel model(s.level);
    const Ids free = idsOf(s.level, model.carsFreeNow(s.cars));
    Ids expected = split(c.free);
    Ids sortedFree = free;
    std::sort(sortedFree.begin(), sortedFree.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(joined(sortedFree), joined(expected)) << "in level order: " << joined(free);
    const int hint = model.hintCar(s.cars);
    if (expected.empty()) {
      EXPECT_EQ(hint, -1);
    } else {
      ASSERT_GE(hint, 0);
      EXPECT_NE(std::find(free.begin(), free.end(), s.level.cars[static_cast<size_t>(hint)].id), free.end());
    }
  }
}

// The model errs towards waiting, never towards a car that cannot leave: in the real game the
// hint's car, tapped after the cars gone, drives out.
TEST(LotModel, TheHintsCarLeavesInPlay) {
  engine::Harness h = levels::makePlayHarness();
  for (const LotCase& c : kCases) {
    if (std::string(c.moving) != "" || std::string(c.free) == "") continue;
    SCOPED_TRACE(c.name);
    const LotState s = stateOf(c);
    const int hint = lot::LotModel(s.level).hintCar(s.cars);
    ASSERT_GE(hint, 0);
    Ids taps = split(c.gone);
    taps.push_back(s.level.cars[static_cast<size_t>(hint)].id);
    levels::LevelPlayOptions options;
    options.taps.waitForCompleteScreen = false;
    const levels::PlayResult r = levels::playLevel(h, s.level, taps, options);
    ASSERT_EQ(r.taps.size(), taps.size());
    for (const levels::TapOutcome& t : r.taps) EXPECT_EQ(t.kind, levels::TapOutcome::Kind::Left) << t.car;
  }
}

}  // namespace
}  // namespace lottest
