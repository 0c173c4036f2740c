#pragma once
// Time as the game sees it, for the engine that is running. Inside a physics
// step DeltaTime() is the step length, as a per-step callback expects.
namespace engine {

struct TimeState {
  float deltaTime = 0;          // scaled frame time, seconds
  float unscaledDeltaTime = 0;  // wall-clock (or fixed) frame time, seconds
  float fixedDeltaTime = 0.02f; // physics step length, seconds
  double time = 0;              // scaled game time since start
  double unscaledTime = 0;
  double fixedTime = 0;         // game time of the last physics step
  float timeScale = 1;
  long long frameCount = 0;
  long long physicsStepCount = 0;
  bool inPhysicsStep = false;
  int maxStepsPerFrame = 8;     // a slow frame runs at most this many steps
  float maxFrameTime = 0.25f;   // longer frames are clamped (debugger stops, hitches)
};

class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static float GameTime();
  static float UnscaledTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static long long FrameCount();
};

}  // namespace engine
