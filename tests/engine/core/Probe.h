/*
 * Lets tests see which hooks the engine ran and in what order. Life hooks and Poke add lines such
 * as "p:create" to one list, while frames and steps only raise counters. The list outlives each
 * test, so clear it before use.
 */
#pragma once
// A component that writes every hook it receives into a shared journal.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace enginetest {

// Being inline, the function has a single static list shared by every source file that includes
// it.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public engine::Component {
 public:
  std::string tagName = "p";
  engine::Ref<engine::GameObject> buddy;
  engine::Ref<Probe> buddyProbe;
  float value = 0;
  int pokes = 0;

  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
  void OnDestroy() override { Note("destroy"); }
  void Poke() { ++pokes; Note("poke"); }

  int frames = 0;
  int steps = 0;

  static void Describe(engine::TypeBuilder<Probe>& t) {
    t.Field("tagName", &Probe::tagName)
        .Field("buddy", &Probe::buddy)
        .Field("buddyProbe", &Probe::buddyProbe)
        .Field("value", &Probe::value)
        .Method("Poke", &Probe::Poke);
  }

 private:
  void Note(const char* what) { Journal().push_back(tagName + ":" + what); }
};

}  // namespace enginetest
