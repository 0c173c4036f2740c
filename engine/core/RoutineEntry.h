#pragma once
// A frame routine as the engine keeps it: which component hosts it, where its
// sequence waits, and when it was started (a routine never runs twice in the
// frame or step that started it).
#include "engine/core/Engine.h"

namespace engine {

struct Engine::RoutineEntry {
  RoutineHandle id = 0;
  ObjectId host;
  Sequence seq;
  Yield wait;
  float elapsed = 0;
  long long startFrame = -1;  // frame in which it was started outside a physics step
  long long startStep = -1;   // physics step during which it was started
  bool dead = false;
  bool running = false;
};
}  // namespace engine
