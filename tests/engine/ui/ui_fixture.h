#pragma once
// Shared set-up of the UI tests: a harness with the UI types and a probe behaviour registered,
// scenes loaded from JSON text, console lines read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/harness.h"
#include "engine/ui/ui.h"

namespace uitest {

/// Writes what happens to it as console lines "<object> <what>".
class UiProbe : public engine::Behaviour {
 public:
  void Ping() { log(object().name() + " Ping"); }
  void PingInt(int v) { log(object().name() + " PingInt " + std::to_string(v)); }
  void PingText(std::string s) { log(object().name() + " PingText " + s); }
  void onTrigger2DEnter(engine::Object& other) override { log(object().name() + " enter " + other.name()); }
  void onUpdate() override {
    if (input().pointerDown()) log(object().name() + " saw tap");
  }
};

/// A gtest-safe name for a table case ("top-right corner" -> "top_right_corner").
std::string caseName(const char* description);

/// Names parameterised cases by their `name` member.
struct ByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return caseName(info.param.name);
  }
};

struct UiTest : ::testing::Test {
  engine::Harness h;
  UiTest();
  /// Loads a scene file's text as the current scene.
  void load(const std::string& sceneJson);
  /// Console lines written since the last call.
  std::vector<std::string> take();
  engine::Object& find(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    return find(path).require<T>();
  }
};

}  // namespace uitest
