/*
 * Builds the small scenes in which the ad placements are tested and measures how long their panels
 * stay open. SetUp registers the component types and opens an online scene; a test then adds a
 * recording manager if it needs one, builds objects from JSON and activates them. All helpers work
 * on the scene that the fixture's scene member points to, so a test that opens a new scene must
 * assign it there before adding anything.
 */
#include "placement_fixture.h"

#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

namespace adstest {

void PlacementTest::SetUp() {
  // Has to come before any object is built from JSON, since the loader finds component types by
  // their registered names.
  app::registerAllTypes();
  scene = &h.runtime().newScene("ads test");
  setOnline(true);
}

RecordingMediation& PlacementTest::addManager(bool survive) {
  engine::Object& o = scene->create("AdManager");
  if (survive) h.runtime().keepAcrossLoads(o);
  return o.add<RecordingMediation>();
}

engine::Object& PlacementTest::addObject(const std::string& json) {
  engine::SceneLoader loader(h.runtime());
  return loader.instantiateJson(engine::parseJsonText(json, "test object"), "test object", *scene);
}

// The label field is called loadingText in LoadingDelay and loadingTxt in the other types. Extra
// fields are spliced in after a comma, so they must be bare "key": value pairs without braces. The
// whole canvas is built in one go because the component refers to its bar and label by absolute
// path, and the panel stays inactive until the test opens it.
engine::Object& PlacementTest::addCountdownPanel(const std::string& type, const std::string& fields) {
  std::string label = type == "LoadingDelay" ? "loadingText" : "loadingTxt";
  std::string component = R"({"type": ")" + type + R"(", "SliderBar": "/Canvas/Panel/Bar", ")" + label +
                          R"(": "/Canvas/Panel/Label")" + (fields.empty() ? "" : ", " + fields) + "}";
  engine::Object& canvas = addObject(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "active": false, "components": [)" + component + R"(], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})");
  return *canvas.find("Panel");
}

void PlacementTest::setOnline(bool online) {
  h.device().overrideReachability(online ? engine::Reachability::Carrier : engine::Reachability::None);
}

// Steps whole frames, so the result is rounded up to a frame and is 0 for an object that is
// already off. A panel that outlasts the limit gives -1, which fails the caller's comparison
// instead of looping for ever.
double PlacementTest::secondsUntilOff(engine::Object& o, double limit) {
  double start = h.runtime().time().time;
  while (o.activeSelf()) {
    if (h.runtime().time().time - start > limit) return -1;
    h.stepFrames(1);
  }
  return h.runtime().time().time - start;
}

std::vector<std::string> PlacementTest::errors() {
  std::vector<std::string> out;
  for (auto& l : h.console().lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

}  // namespace adstest
