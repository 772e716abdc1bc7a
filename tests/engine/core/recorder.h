/*
 * Lets tests check call order across objects: each Recorder appends to the single log behind
 * callLog(), so entries keep the order in which calls came. Set label before attaching, or the
 * first entries carry the default "r".
 */
#pragma once
// A behaviour that records every call it receives, as "<name>.<call>" lines in one shared list.
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/runtime.h"

namespace enginetest {

struct CallLog {
  std::vector<std::string> calls;
  void clear() { calls.clear(); }
};

CallLog& callLog();

class Recorder : public engine::Behaviour {
 public:
  std::string label = "r";
  void onCreate() override { note("create"); }
  void onActivate() override { note("activate"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onLateUpdate() override { note("late"); }
  void onDeactivate() override { note("deactivate"); }
  void onDestroy() override { note("destroy"); }
  void Ping() { note("ping"); }
  // With label "a", PingInt(3) logs "a.ping 3".
  void PingInt(int v) { note("ping " + std::to_string(v)); }

 private:
  void note(const std::string& call) { callLog().calls.push_back(label + "." + call); }
};

void registerTestTypes();

}  // namespace enginetest
