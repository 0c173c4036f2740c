#pragma once
// Plays an AnimatorController on its object: one current state at a time,
// whose tracks drive float properties of the object and its children, and
// transitions on triggers, bools, floats or at the end of a state. Advances in
// OnFrame by scaled frame time (or unscaled, when asked), so it is
// deterministic with a fixed frame time and needs no renderer.
//
//   animator->SetTrigger("Zoom");      // consumed by the transition it fires
//   animator->Play("CameraZoomOut");   // straight to a state, posed at once
//
// Content: {"type": "Animator", "controller": {...} or "anim/camera.json"}
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace engine {

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;             // multiplies every state's own speed
  bool unscaledTime = false;   // advance by unscaled frame time (menus while paused)

  // Parameters. Unknown names are a warning line and change nothing.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  void SetFloat(const std::string& name, float value);
  bool GetBool(const std::string& name) const;  // triggers: still pending
  float GetFloat(const std::string& name) const;

  // Enters a state at once (restarting it if it is current) and poses its
  // tracks; normalizedTime is a fraction of the state's duration. An unknown
  // name is a warning line and leaves the current state playing.
  void Play(const std::string& state, float normalizedTime);
  void Play(const std::string& state) { Play(state, 0); }
  // As Play, with the tracks moving over `fade` seconds from where they are.
  void CrossFade(const std::string& state, float fade);

  // "" before the controller has a state to be in.
  const std::string& CurrentState() const;
  bool IsInState(const std::string& name) const { return CurrentState() == name; }
  bool HasState(const std::string& name) const;
  float StateTime() const { return stateTime_; }  // seconds since the state was entered, at its speed
  float NormalizedTime() const;                  // StateTime / duration; 1 for a state of no duration
  bool IsFading() const { return fade_ > 0 && fadeElapsed_ < fade_; }

  // Advances by `dt` seconds as a frame would (the engine calls it from OnFrame).
  void Step(float dt);

  // (previous state, new state), after the new state's first pose.
  Event<const std::string&, const std::string&> OnStateChanged;

  void OnStart() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<Animator>& t);

 private:
  struct Parameter {
    AnimatorParameterType type;
    float value;
  };
  struct Binding;

  void EnsureStarted();
  void Enter(int state, float time, float fade);
  void ApplyPose();
  bool ConditionsHold(const AnimatorTransition& t) const;
  Parameter* FindParameter(const std::string& name, const char* operation);
  Binding* Bind(const AnimatorTrack& track, std::shared_ptr<Binding>* kept = nullptr);
  Transform* ResolveTarget(const std::string& path) const;
  float StateDuration() const;

  std::shared_ptr<const AnimatorController> running_;  // the controller the state below belongs to
  int current_ = -1;
  float stateTime_ = 0;
  float fade_ = 0, fadeElapsed_ = 0;
  std::vector<float> fadeFrom_;  // per track of the current state, the value when the fade began
  std::map<std::string, Parameter> parameters_;
  std::map<std::string, std::shared_ptr<Binding>> bindings_;
  // The current state's bindings by track, kept from one frame to the next:
  // each pose looked every track up by a key built from its names.
  std::vector<std::shared_ptr<Binding>> stateBindings_;
};

}  // namespace engine
