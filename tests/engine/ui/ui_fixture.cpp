/*
 * Registers the UI types and the probe's methods by name before a scene is loaded. load() passes
 * the text through a file in the harness's data directory, then empties the console, as take()
 * does after reading, so a test sees just the lines it caused.
 */
#include "ui_fixture.h"

#include <cctype>
#include <fstream>

#include "engine/registry.h"

namespace uitest {

std::string caseName(const char* description) {
  std::string out;
  // The cast matters because isalnum is undefined for negative char values.
  for (const char* c = description; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return out;
}

UiTest::UiTest() {
  engine::TypeRegistry& r = engine::TypeRegistry::instance();
  engine::registerUiTypes(r);
  r.add<UiProbe>("UiProbe").method("Ping", &UiProbe::Ping).method("PingInt", &UiProbe::PingInt).method("PingText", &UiProbe::PingText);
}

void UiTest::load(const std::string& sceneJson) {
  std::string path = h.dataDir() + "/scene.json";
  std::ofstream(path) << sceneJson;
  h.loadSceneFile(path);
  h.console().clear();
}

std::vector<std::string> UiTest::take() {
  std::vector<std::string> lines = h.console().texts();
  h.console().clear();
  return lines;
}

engine::Object& UiTest::find(const std::string& path) {
  engine::Object* o = h.runtime().find(path);
  if (!o) throw std::runtime_error("no object at " + path);
  return *o;
}

}  // namespace uitest
