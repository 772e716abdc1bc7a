// The running game as the page around it may see it: read-only questions its scripts (and the
// browser test) ask through Module.ccall. Answers are empty, -1 or the fallback while no game
// runs.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/physics/camera.h"
#include "engine/prefs.h"
#include "engine/render/frame_driver.h"
#include "engine/runtime.h"
#include "engine/object.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/ui/ui.h"

namespace engine::render {

namespace {

Runtime* shown = nullptr;
std::function<Vec2(Vec2)> toPage;
std::string answer;
std::map<std::string, std::function<bool(Vec2, Vec2&)>> spots;

const char* point(Vec2 screen) {
  Vec2 p = toPage(screen);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", static_cast<double>(p.x), static_cast<double>(p.y));
  answer = text;
  return answer.c_str();
}

}  // namespace

void showToPage(Runtime* rt, std::function<Vec2(Vec2)> screenToPage) {
  shown = rt;
  toPage = rt ? std::move(screenToPage) : nullptr;
}

void addPageSpot(const std::string& name, std::function<bool(Vec2, Vec2&)> where) { spots[name] = std::move(where); }

}  // namespace engine::render

using engine::render::shown;

extern "C" {

/// The build index of the scene on screen; -1 while one is loading or none is.
EMSCRIPTEN_KEEPALIVE int vexlot_page_scene() {
  if (!shown || !shown->currentScene() || shown->pendingLoad() >= 0) return -1;
  return shown->currentScene()->buildIndex();
}

/// 1 when the object at `path` exists and is active in the hierarchy.
EMSCRIPTEN_KEEPALIVE int vexlot_page_active(const char* path) {
  engine::Object* o = shown ? shown->find(path) : nullptr;
  return o && o->activeInHierarchy() ? 1 : 0;
}

/// "x y": where the object at `path` is on the canvas, in page units from its top-left corner (a
/// UI object's rectangle centre, else its position as the main camera sees it); "" when unknown.
EMSCRIPTEN_KEEPALIVE const char* vexlot_page_point(const char* path) {
  engine::Object* o = shown ? shown->find(path) : nullptr;
  if (!o) return "";
  engine::Vec2 screen;
  if (engine::uiScreenCentre(*o, screen)) return engine::render::point(screen);
  engine::Camera* camera = engine::Camera::main(*shown);
  if (!camera) return "";
  engine::Vec3 s = camera->worldToScreenPoint(o->transform().position(), shown->screenSize());
  return engine::render::point({s.x, s.y});
}

/// The path of the active button bound to `method` (empty when none).
EMSCRIPTEN_KEEPALIVE const char* vexlot_page_button(const char* method) {
  if (!shown) return "";
  engine::render::answer = engine::buttonBoundTo(*shown, method);
  return engine::render::answer.c_str();
}

/// The path of the button the keyboard's focus is on; "" when none is.
EMSCRIPTEN_KEEPALIVE const char* vexlot_page_focus() {
  const engine::KeyboardFocus* focus = engine::KeyboardFocus::latest();
  engine::render::answer = focus ? focus->focused() : "";
  return engine::render::answer.c_str();
}

/// A saved whole number, `fallback` when it is not saved.
EMSCRIPTEN_KEEPALIVE int vexlot_page_pref(const char* key, int fallback) {
  return shown ? shown->prefs().getInt(key, fallback) : fallback;
}

/// "left top right bottom": the game's picture on the canvas, in page units from its top-left
/// corner (the canvas less the bars beside or above and below it); "" while no game runs.
EMSCRIPTEN_KEEPALIVE const char* vexlot_page_picture() {
  if (!shown) return "";
  const engine::Vec2 low = engine::render::toPage({0, 0});  // the screen's bottom-left corner
  const engine::Vec2 high = engine::render::toPage(shown->screenSize());
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", static_cast<double>(low.x), static_cast<double>(high.y), static_cast<double>(high.x),
                static_cast<double>(low.y));
  engine::render::answer = text;
  return engine::render::answer.c_str();
}

/// "x y": where the named spot is on the canvas (addPageSpot); "" while it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* vexlot_page_spot(const char* name) {
  auto it = engine::render::spots.find(name);
  engine::Vec2 screen;
  if (!shown || it == engine::render::spots.end() || !it->second(shown->screenSize(), screen)) return "";
  return engine::render::point(screen);
}
}
