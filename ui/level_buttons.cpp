/*
 * Builds scene JSON for a winding list of level buttons and for the menu manager object that
 * refers to them. Both generators start from findShippedLevels, and a level's position in that
 * vector is its index everywhere: in button names, click arguments, object paths and the moves
 * table. The two results meet through names alone, so buttonName serves both sides. Keys written
 * by hand in the scene entry are merged in by applyEntryKeys.
 */
#include "ui/level_buttons.h"

#include <algorithm>
#include <utility>

#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "gameplay/level_file.h"
#include "gameplay/level_set.h"

using nlohmann::json;

namespace {

// Layout of the list in canvas units: rows of three, level 0 at the bottom left.
constexpr int kColumns = 3;
constexpr float kColumnStep = 300;
constexpr float kRowHeight = 300;
constexpr float kPadding = 150;
// Also the road's overlap: pieces reach half this width past the cell centres, and their corner
// radius is half of it, which gives round ends.
constexpr float kRoadWidth = 56;

std::string buttonName(size_t i) { return "Level " + std::to_string(i); }

/// Centre of button i, from the content's bottom centre; rows turn at each end.
std::pair<float, float> cellOf(size_t i) {
  // Odd rows run right to left, so the next level stands straight above the end of the row below.
  // Button 2 is at (300, 300); button 3 has row 1 and column 0 turned into 2, which gives (300,
  // 600).
  size_t row = i / kColumns;
  size_t col = i % kColumns;
  if (row % 2 == 1) col = kColumns - 1 - col;
  float x = (static_cast<float>(col) - (kColumns - 1) / 2.0f) * kColumnStep;
  float y = kPadding + static_cast<float>(row) * kRowHeight + kRowHeight / 2;
  return {x, y};
}

// Anchored to the parent's bottom centre, the origin cellOf measures from, so its results can be
// passed in unchanged.
json rect(float x, float y, float w, float h) {
  return {{"type", "RectTransform"}, {"anchorMin", {0.5, 0}}, {"anchorMax", {0.5, 0}}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

json roadPiece(const std::string& name, float x, float y, float w, float h) {
  return {{"name", name},
          {"components", {rect(x, y, w, h), {{"type", "Image"}, {"color", "#ffffff66"}, {"cornerRadius", kRoadWidth / 2}, {"raycastTarget", false}}}}};
}

/// The road the buttons stand on: one stretch per row and a bend up to the next row.
json road(size_t count) {
  json pieces = json::array();
  // Rounds up: 7 levels need 3 rows. The last row may be partly filled, so its stretch ends at its
  // last button; a lone button gets a piece 56 wide and 56 long.
  size_t rows = (count + kColumns - 1) / kColumns;
  for (size_t r = 0; r < rows; ++r) {
    size_t first = r * kColumns;
    size_t last = std::min(count, first + kColumns) - 1;
    auto [x0, y] = cellOf(first);
    auto [x1, unused] = cellOf(last);
    (void)unused;
    float left = std::min(x0, x1), right = std::max(x0, x1);
    pieces.push_back(roadPiece("Row " + std::to_string(r), (left + right) / 2, y, right - left + kRoadWidth, kRoadWidth));
    // A bend is centred between two rows and is 300 + 56 tall, so it overlaps both stretches by
    // half a road width. The final row gets none, as no level follows it.
    if (last + 1 < count) pieces.push_back(roadPiece("Bend " + std::to_string(r), x1, y + kRowHeight / 2, kRoadWidth, kRowHeight + kRoadWidth));
  }
  return {{"name", "Road"}, {"children", pieces}};
}

json binding(const std::string& menu, const char* method) {
  return {{"target", menu}, {"type", "VX_MenuManager"}, {"method", method}};
}

json levelButton(size_t i, const std::string& menu) {
  auto [x, y] = cellOf(i);
  json click = binding(menu, "OnLevelClickedBtn");
  // The argument counts from 0 and the label from 1: "Level 0" shows 1 and passes 0. The number is
  // written under both Lock and Open, so it is right whichever of them is shown.
  click["arg"] = static_cast<int>(i);
  std::string number = std::to_string(i + 1);
  return {{"prefab", "level_button"},
          {"name", buttonName(i)},
          {"set",
           {{"", {{"RectTransform", {{"anchoredPosition", {x, y}}}}, {"Button", {{"onClick", {click}}}}}},
            {"Lock/Number", {{"Text", {{"text", number}}}}},
            {"Open/Number", {{"Text", {{"text", number}}}}},
            {"WatchAd", {{"Button", {{"onClick", {binding(menu, "OnWatchVideo")}}}}}}}}};
}

/// Copies the entry's own OBJECT keys onto the generated object; lists are appended.
void applyEntryKeys(json& object, const json& entry, std::initializer_list<const char*> generatorKeys) {
  // Keys in generatorKeys are instructions to the generator and must not reach the object. Array
  // "children" and "components" go after the generated ones; other keys replace what was
  // generated, so an entry's "name" wins over the default.
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    bool own = it.key() == "generate";
    for (const char* k : generatorKeys) own = own || it.key() == k;
    if (own) continue;
    if ((it.key() == "children" || it.key() == "components") && it->is_array())
      for (const json& item : *it) object[it.key()].push_back(item);
    else
      object[it.key()] = *it;
  }
}

std::string stringKey(const json& entry, const char* key, const std::string& fallback) {
  auto it = entry.find(key);
  if (it == entry.end()) return fallback;
  // A key that is present but not a string is an error; the fallback covers an absent key alone.
  if (!it->is_string()) throw engine::SceneError(std::string("\"") + key + "\": expected an object path");
  return it->get<std::string>();
}

}  // namespace

std::vector<ShippedLevel> findShippedLevels(engine::Runtime& rt) {
  std::vector<ShippedLevel> levels;
  for (const std::string& file : shippedLevelFiles(rt)) levels.push_back({file, rt.system<LevelFiles>().get(file).moves});
  return levels;
}

json levelButtonsJson(const std::vector<ShippedLevel>& levels, const json& entry) {
  std::string menu = stringKey(entry, "menu", "/MenuManager");
  size_t rows = (levels.size() + kColumns - 1) / kColumns;
  // With 39 levels there are 13 rows and the content is 2 * 150 + 13 * 300 = 4200 tall. With no
  // levels just the padding remains, 300.
  float height = 2 * kPadding + static_cast<float>(rows) * kRowHeight;
  json children = json::array();
  // The road comes first in the child list to stay behind the buttons. It is left out when there
  // are no levels.
  if (!levels.empty()) children.push_back(road(levels.size()));
  for (size_t i = 0; i < levels.size(); ++i) children.push_back(levelButton(i, menu));
  json content = {{"name", "Content"},
                  {"components",
                   {{{"type", "RectTransform"},
                     {"anchorMin", {0, 1}},
                     {"anchorMax", {1, 1}},
                     {"pivot", {0.5, 1}},
                     {"sizeDelta", {0, height}}}}},
                  {"children", children}};
  applyEntryKeys(content, entry, {"menu"});
  return content;
}

json menuLevelsJson(const std::vector<ShippedLevel>& levels, const json& entry) {
  auto buttons = entry.find("buttons");
  if (buttons == entry.end() || !buttons->is_string())
    throw engine::SceneError("\"buttons\": expected the path of the level buttons' parent");
  std::string parent = buttons->get<std::string>();
  json object = {{"name", "MenuManager"}};
  applyEntryKeys(object, entry, {"buttons"});
  // This pointer reaches into object's component array, so nothing may be added to that array
  // until the three lists are written. If several components have this type, the last one is
  // filled.
  json* manager = nullptr;
  if (auto c = object.find("components"); c != object.end() && c->is_array())
    for (json& component : *c)
      if (component.is_object() && component.value("type", "") == "VX_MenuManager") manager = &component;
  if (!manager) throw engine::SceneError("\"components\": expected a VX_MenuManager component");
  // Checked before anything is written, since the assignments below would silently replace
  // hand-written lists.
  for (const char* generated : {"VX_Levels", "watchAd", "MoveToComplete"})
    if (manager->contains(generated))
      throw engine::SceneError(std::string("VX_MenuManager field \"") + generated + "\" is generated from the level files; do not write it");
  json buttonPaths = json::array(), offers = json::array(), moves = json::array();
  for (size_t i = 0; i < levels.size(); ++i) {
    // The three arrays run in step, one entry per level. With parent "/Canvas/Content", level 7
    // gives "/Canvas/Content/Level 7" and "/Canvas/Content/Level 7/WatchAd".
    buttonPaths.push_back(parent + "/" + buttonName(i));
    offers.push_back(parent + "/" + buttonName(i) + "/WatchAd");
    moves.push_back(levels[i].moves);
  }
  (*manager)["VX_Levels"] = buttonPaths;
  (*manager)["watchAd"] = offers;
  (*manager)["MoveToComplete"] = moves;
  return object;
}

void registerLevelButtonGenerators() {
  engine::SceneLoader::registerGenerator("levelButtons", [](const json& entry, engine::Runtime& rt) {
    std::vector<ShippedLevel> levels = findShippedLevels(rt);
    // Too few levels is a warning, and the list is still built. The check sits in this generator
    // alone, so a scene using both generators once is warned once.
    if (levels.size() < static_cast<size_t>(kMinimumLevelButtons))
      rt.console().warning("menu: " + std::to_string(levels.size()) + " level files shipped; level selection needs at least " +
                           std::to_string(kMinimumLevelButtons));
    return levelButtonsJson(levels, entry);
  });
  engine::SceneLoader::registerGenerator("menuLevels", [](const json& entry, engine::Runtime& rt) {
    return menuLevelsJson(findShippedLevels(rt), entry);
  });
}
