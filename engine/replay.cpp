/*
 * Turns a JSON list of timed taps and clicks into pointer events. Parsing checks every entry and
 * sorts the actions by time; apply then walks that list with next_, which only moves forward, and
 * queues what is due before the coming frame. Positions that depend on a canvas or an object are
 * worked out when the action is due, so they follow the scene as it is then.
 */
#include "engine/replay.h"

#include <algorithm>
#include <cstdio>

#include "engine/harness.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::string seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", t);
  return buf;
}

Vec2 point(const nlohmann::json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throw ReplayError(where + ": expected [x, y]");
  return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace

Replay Replay::load(const std::string& path) {
  nlohmann::json j;
  try {
    j = readJsonFile(path, path);
  } catch (const SceneError& e) {
    // Callers of load need to catch only one type for an unreadable file and for a broken action.
    throw ReplayError(e.what());
  }
  return parse(j, path);
}

Replay Replay::parse(const nlohmann::json& json, const std::string& label) {
  const nlohmann::json* list = &json;
  if (json.is_object()) {
    auto it = json.find("actions");
    if (it == json.end()) throw ReplayError(label + ": expected a list of actions or {\"actions\": [...]}");
    // Both accepted forms end up as one pointer to the array, so the loop below need not know
    // which was given.
    list = &*it;
    for (auto& [key, value] : json.items())
      if (key != "actions") throw ReplayError(label + ": unknown key \"" + key + "\" beside \"actions\"");
  }
  if (!list->is_array()) throw ReplayError(label + ": expected a list of actions");
  Replay r;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& e = (*list)[i];
    std::string where = label + ": action " + std::to_string(i);
    if (!e.is_object()) throw ReplayError(where + ": expected an object");
    auto at = e.find("at");
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (at == e.end() || !at->is_number() || !(at->get<double>() >= 0 && at->get<double>() <= kMaxReplaySeconds))
      throw ReplayError(where + ": \"at\" must be a number of seconds from 0 to " + std::to_string(static_cast<long>(kMaxReplaySeconds)));
    for (auto& [key, value] : e.items())
      if (key != "at" && key != "tap" && key != "tapScreen" && key != "click")
        throw ReplayError(where + ": unknown key \"" + key + "\" (an action has \"at\" and one of \"tap\", \"tapScreen\", \"click\")");
    ReplayAction a;
    a.at = at->get<double>();
    // Taken before the sort, so messages name the place in the file and not the place in actions_.
    a.index = i;
    int kinds = 0;
    if (auto t = e.find("tap"); t != e.end()) {
      a.kind = ReplayAction::Kind::Tap;
      a.point = point(*t, where + ": tap");
      ++kinds;
    }
    if (auto t = e.find("tapScreen"); t != e.end()) {
      a.kind = ReplayAction::Kind::TapScreen;
      a.point = point(*t, where + ": tapScreen");
      ++kinds;
    }
    if (auto c = e.find("click"); c != e.end()) {
      if (!c->is_string() || c->get<std::string>().empty()) throw ReplayError(where + ": click: expected an object path");
      a.kind = ReplayAction::Kind::Click;
      a.path = c->get<std::string>();
      ++kinds;
    }
    // Counting the kinds catches an action with none as well as one with two, such as a tap and a
    // click together.
    if (kinds != 1) throw ReplayError(where + ": expected exactly one of \"tap\", \"tapScreen\", \"click\"");
    r.actions_.push_back(std::move(a));
  }
  r.label_ = label;
  // Times 2, 1, 1 in the file come out as file entries 1, 2, 0. apply relies on this order, as it
  // stops at the first action that is not yet due.
  std::stable_sort(r.actions_.begin(), r.actions_.end(), [](const ReplayAction& x, const ReplayAction& y) { return x.at < y.at; });
  return r;
}

void Replay::apply(Harness& h) { apply(h.runtime()); }

void Replay::fail(Runtime& rt, const ReplayAction& a, const std::string& why) {
  const std::string line = "replay " + label_ + ": action " + std::to_string(a.index) + " at " + seconds(a.at) + ": " + why;
  rt.console().error(line);
  // Later failures still reach the console, but the first one is kept as the reason.
  if (failure_.empty()) failure_ = line;
}

void Replay::apply(Runtime& rt) {
  // The coming frame's time; a tiny slack keeps sums of 1/60 from missing an exact time.
  double frameTime = rt.time().unscaledTime + Runtime::kFixedDelta + Runtime::kFrameSlack;
  // With frames of 1/60, an action at 0.5 is queued before the 30th step. next_ moves on before
  // the action is tried, so one that fails is skipped and not tried again, and the other due
  // actions still play.
  while (next_ < actions_.size() && actions_[next_].at <= frameTime) {
    const ReplayAction& a = actions_[next_++];
    Vec2 screen = a.point;
    if (a.kind == ReplayAction::Kind::Tap) {
      Canvas* canvas = rt.findObjectOfType<Canvas>();
      if (!canvas) {
        fail(rt, a, "a tap needs a canvas, and there is none");
        continue;
      }
      screen = canvas->canvasToScreen(a.point);
    } else if (a.kind == ReplayAction::Kind::Click) {
      Object* o = rt.find(a.path);
      RectTransform* t = o ? o->get<RectTransform>() : nullptr;
      // The path may name nothing, an object that is switched off, or one without a rectangle; all
      // three end in the same message.
      if (!o || !o->activeInHierarchy() || !t) {
        fail(rt, a, "no active UI object at '" + a.path + "' to click");
        continue;
      }
      screen = t->screenRect().center();
    }
    rt.input().queue({PointerEvent::Kind::Down, screen});
    rt.input().queue({PointerEvent::Kind::Up, screen});
  }
}

}  // namespace engine
