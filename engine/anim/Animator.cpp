#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// A track's property on a live object: a transform axis or a registered
// component field read and written through its content codec, which keeps
// the animator free of any component type it animates.
struct Animator::Binding {
  Ref<Transform> transform;  // for Transform tracks
  Ref<Component> component;  // for field tracks
  // Null marks a Transform track; Alive, Get and Set all choose their branch by it.
  const FieldInfo* field = nullptr;
  std::string transformField;
  // 0, 1 or 2 for x, y or z, and -1 for a plain float field.
  int axis = -1;
  bool warned = false;

  bool Alive() const { return field ? component.Alive() : transform.Alive(); }

  float Get() const {
    if (!field) {
      // Callers come here through Bind, which has just checked that the target is alive, so the
      // pointer is used without a test.
      Transform* t = transform.Get();
      glm::vec3 v = transformField == "localPosition" ? t->localPosition()
                    : transformField == "localScale"  ? t->localScale()
                                                      : ToEulerDegrees(t->localRotation());
      return v[axis];
    }
    WriteContext w;
    Json j = field->write(*component.Get(), w);
    // A vector field is written as a list, so the axis is also the index of its element.
    if (axis >= 0) j = j.at(static_cast<std::size_t>(axis));
    return j.is_number() ? j.get<float>() : 0.0f;
  }

  void Set(float value) const {
    if (!field) {
      Transform* t = transform.Get();
      if (transformField == "localPosition") {
        glm::vec3 v = t->localPosition();
        v[axis] = value;
        t->SetLocalPosition(v);
      } else if (transformField == "localScale") {
        glm::vec3 v = t->localScale();
        v[axis] = value;
        t->SetLocalScale(v);
      } else {
        // A rotation has no axis of its own to set, so the current one is turned into degrees, one
        // angle is replaced and the whole is converted back.
        glm::vec3 v = ToEulerDegrees(t->localRotation());
        v[axis] = value;
        t->SetLocalRotation(EulerDegrees(v));
      }
      return;
    }
    Json j = value;
    // The codec takes only the whole vector, so the other elements are read first and kept: [1, 2,
    // 3] with axis 1 and value 5 is stored as [1, 5, 3].
    if (axis >= 0) {
      WriteContext w;
      Json whole = field->write(*component.Get(), w);
      whole.at(static_cast<std::size_t>(axis)) = value;
      j = std::move(whole);
    }
    ReadContext c;
    field->read(*component.Get(), j, c);
  }
};

namespace {

std::string Where(const Component& c) { return "Animator on '" + c.gameObject().Path() + "'"; }

}  // namespace

// "" is this object, "Child/Grandchild" a path below it, and "/Root/Child"
// a path from the top of this object's scene (inactive objects included,
// since a track may animate a camera that is switched off for now).
Transform* Animator::ResolveTarget(const std::string& path) const {
  if (path.empty()) return &transform();
  if (path[0] != '/') return transform().Find(path);
  // "/Root/Child/Leaf" splits into the root name "Root" and the path "Child/Leaf"; "/Root" has no
  // second part and means the root itself.
  std::string_view rest = std::string_view(path).substr(1);
  std::size_t slash = rest.find('/');
  std::string_view root = rest.substr(0, slash);
  // Several roots may share a name, so a root that lacks the rest of the path does not end the
  // search.
  for (GameObject* o : gameObject().GetScene().GetRootGameObjects()) {
    if (o->Name() != root) continue;
    if (slash == std::string_view::npos) return &o->transform();
    if (Transform* t = o->transform().Find(rest.substr(slash + 1))) return t;
  }
  return nullptr;
}

Animator::Binding* Animator::Bind(const AnimatorTrack& track, std::shared_ptr<Binding>* kept) {
  std::string key = track.target + "|" + track.Property();
  auto& slot = bindings_[key];
  if (!slot) slot = std::make_shared<Binding>();
  if (kept) *kept = slot;
  Binding& b = *slot;
  if (b.Alive()) return &b;

  std::string problem;
  Transform* target = ResolveTarget(track.target);
  if (!target) {
    problem = "no child '" + track.target + "'";
  } else if (track.component == "Transform") {
    b.transform = target;
    b.transformField = track.field;
    b.axis = track.axis;
  } else {
    const ComponentType* type = FindComponentTypeByName(track.component);
    Component* c = type ? FindComponentOfType(target->gameObject(), *type) : nullptr;
    const FieldInfo* f = type ? type->FindField(track.field) : nullptr;
    if (!type) {
      problem = "no component type '" + track.component + "'";
    } else if (!c) {
      problem = "no " + track.component + " on '" + target->gameObject().Path() + "'";
    } else if (!f) {
      problem = track.component + " has no field '" + track.field + "'";
    } else if (track.axis < 0 ? f->kind != std::string("float")
                              : (f->kind != std::string("vector2") && f->kind != std::string("vector3") &&
                                 f->kind != std::string("vector4"))) {
      problem = "'" + track.Property() + "' is a " + f->kind + " field, not " + (track.axis < 0 ? "a float" : "a vector");
    } else if (track.axis == 2 && f->kind == std::string("vector2")) {
      problem = "'" + track.Property() + "' has no z";
    } else {
      b.component = c;
      b.field = f;
      b.axis = track.axis;
    }
  }
  if (!problem.empty()) {
    if (!b.warned) Log::Warningf("{}: track '{}' animates nothing: {}", Where(*this), track.Property(), problem);
    b.warned = true;
    return nullptr;
  }
  return &b;
}

// ---- parameters ------------------------------------------------------------

Animator::Parameter* Animator::FindParameter(const std::string& name, const char* operation) {
  // Starting first lets a caller assign a controller and set its parameters at once, before any
  // frame has run.
  EnsureStarted();
  auto it = parameters_.find(name);
  if (it == parameters_.end()) {
    Log::Warningf("{}: {}(\"{}\"): the controller has no parameter of that name", Where(*this), operation, name);
    return nullptr;
  }
  return &it->second;
}

void Animator::SetTrigger(const std::string& name) {
  // Stays at 1 until a transition that tests it fires or ResetTrigger clears it; setting it twice
  // before then counts once.
  if (Parameter* p = FindParameter(name, "SetTrigger")) p->value = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Parameter* p = FindParameter(name, "ResetTrigger")) p->value = 0;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (Parameter* p = FindParameter(name, "SetBool")) p->value = value ? 1.0f : 0.0f;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Parameter* p = FindParameter(name, "SetFloat")) p->value = value;
}
bool Animator::GetBool(const std::string& name) const {
  // Reading does not start a controller, so just after a swap this still answers from the previous
  // one's parameters.
  auto it = parameters_.find(name);
  return it != parameters_.end() && it->second.value != 0;
}
float Animator::GetFloat(const std::string& name) const {
  auto it = parameters_.find(name);
  return it != parameters_.end() ? it->second.value : 0.0f;
}

// ---- states ----------------------------------------------------------------

const std::string& Animator::CurrentState() const {
  // The result is a reference, so the empty name needs storage that outlives the call.
  static const std::string none;
  return running_ && current_ >= 0 ? running_->states[static_cast<std::size_t>(current_)].name : none;
}

bool Animator::HasState(const std::string& name) const { return controller && controller->FindState(name) >= 0; }

float Animator::StateDuration() const {
  return running_ && current_ >= 0 ? running_->states[static_cast<std::size_t>(current_)].duration : 0.0f;
}

float Animator::NormalizedTime() const {
  float d = StateDuration();
  // The clock is not wrapped for looping states: 5 seconds into a state of 2 seconds gives 2.5.
  return d > 0 ? stateTime_ / d : 1.0f;
}

// A controller swapped in content or code takes over from its default state;
// parameter values of the same name and type carry over.
void Animator::EnsureStarted() {
  if (running_ == controller) return;
  std::map<std::string, Parameter> previous = std::move(parameters_);
  running_ = controller;
  parameters_.clear();
  bindings_.clear();
  stateBindings_.clear();
  current_ = -1;
  if (!running_) return;
  for (auto& p : running_->parameters) {
    auto old = previous.find(p.name);
    bool keep = old != previous.end() && old->second.type == p.type;
    parameters_[p.name] = {p.type, keep ? old->second.value : p.defaultValue};
  }
  if (!running_->states.empty()) Enter(running_->defaultState, 0, 0);
}

void Animator::Enter(int state, float time, float fade) {
  std::string previous = CurrentState();
  const AnimatorState& s = running_->states[static_cast<std::size_t>(state)];
  fadeFrom_.assign(s.tracks.size(), 0.0f);
  if (fade > 0)
    for (std::size_t i = 0; i < s.tracks.size(); ++i)
      if (Binding* b = Bind(s.tracks[i])) fadeFrom_[i] = b->Get();
  current_ = state;
  stateBindings_.clear();
  stateTime_ = time;
  fade_ = fade;
  fadeElapsed_ = 0;
  ApplyPose();
  OnStateChanged.Invoke(previous, s.name);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  EnsureStarted();
  int index = running_ ? running_->FindState(state) : -1;
  if (index < 0) {
    Log::Warningf("{}: Play(\"{}\"): the controller has no state of that name", Where(*this), state);
    return;
  }
  // A fraction becomes seconds: 0.5 of a 2 second state starts at 1. The zero fade makes ApplyPose
  // write the curve values unblended.
  Enter(index, normalizedTime * running_->states[static_cast<std::size_t>(index)].duration, 0);
}

void Animator::CrossFade(const std::string& state, float fade) {
  EnsureStarted();
  int index = running_ ? running_->FindState(state) : -1;
  if (index < 0) {
    Log::Warningf("{}: CrossFade(\"{}\"): the controller has no state of that name", Where(*this), state);
    return;
  }
  // A negative fade counts as 0, which switches at once.
  Enter(index, 0, std::max(fade, 0.0f));
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // Time runs on across loops, so for a looping state the end is that of its first pass, and the
  // test keeps holding afterwards.
  if (t.atEnd && stateTime_ < StateDuration()) return false;
  for (auto& c : t.conditions) {
    auto it = parameters_.find(c.parameter);
    // A parameter that is not found reads as 0, so IsClear holds for it and IsSet does not.
    float v = it != parameters_.end() ? it->second.value : 0.0f;
    switch (c.mode) {
      case AnimatorCondition::Mode::IsSet: if (v == 0) return false; break;
      case AnimatorCondition::Mode::IsClear: if (v != 0) return false; break;
      case AnimatorCondition::Mode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimatorCondition::Mode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

void Animator::Step(float dt) {
  EnsureStarted();
  if (!running_ || current_ < 0) return;
  const AnimatorState& s = running_->states[static_cast<std::size_t>(current_)];
  // The fade ignores the state's own speed: with dt 0.1, speed 2 and a state speed of 0.5, the
  // state advances 0.1 and the fade 0.2.
  stateTime_ += dt * speed * s.speed;
  fadeElapsed_ += dt * speed;

  // The state's own transitions come first, then those from any state, each
  // group in the order written. One transition per step.
  const AnimatorTransition* fire = nullptr;
  for (int pass = 0; pass < 2 && !fire; ++pass)
    for (auto& t : running_->transitions) {
      if (pass == 0 ? t.from != current_ : t.from != -1) continue;
      // From any state back into the current one only when a trigger asks.
      if (pass == 1 && t.to == current_ &&
          std::none_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& c) {
            // Firing clears a trigger, but a bool or float condition can stay true and would
            // restart the state on every step.
            auto it = parameters_.find(c.parameter);
            return it != parameters_.end() && it->second.type == AnimatorParameterType::Trigger;
          }))
        continue;
      if (ConditionsHold(t)) {
        fire = &t;
        break;
      }
    }
  // The state poses its last moment before it is left, so its end values
  // land whatever the frame time.
  ApplyPose();
  if (!fire) return;
  // Only the triggers this transition tested are used up; others stay pending. They are cleared
  // before Enter, so one set again by a listener is kept.
  for (auto& c : fire->conditions) {
    auto it = parameters_.find(c.parameter);
    if (it != parameters_.end() && it->second.type == AnimatorParameterType::Trigger) it->second.value = 0;
  }
  // Leaving at the end carries the overshoot into the next state, so chains
  // of timed states keep their total length whatever the frame time.
  float carried = fire->atEnd ? std::max(0.0f, stateTime_ - s.duration) : 0.0f;
  // With a duration of 1 and a clock at 1.03, the next state starts at 0.03. Its fade still starts
  // from zero.
  Enter(fire->to, carried, fire->fade);
}

void Animator::ApplyPose() {
  if (!running_ || current_ < 0) return;
  const AnimatorState& s = running_->states[static_cast<std::size_t>(current_)];
  float t = stateTime_;
  if (s.loop && s.duration > 0) t = std::fmod(t, s.duration);
  float w = fade_ > 0 ? std::clamp(fadeElapsed_ / fade_, 0.0f, 1.0f) : 1.0f;
  if (stateBindings_.size() != s.tracks.size()) stateBindings_.assign(s.tracks.size(), nullptr);
  for (std::size_t i = 0; i < s.tracks.size(); ++i) {
    std::shared_ptr<Binding>& kept = stateBindings_[i];
    Binding* b = kept && kept->Alive() ? kept.get() : Bind(s.tracks[i], &kept);
    if (!b) continue;
    float v = s.tracks[i].curve.Evaluate(t);
    b->Set(w < 1 ? fadeFrom_[i] + (v - fadeFrom_[i]) * w : v);
  }
}

// Does nothing if an earlier Play or setter call has already started this controller.
void Animator::OnStart() { EnsureStarted(); }

void Animator::OnFrame() { Step(unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

// Play has two overloads, so the cast picks the one that takes only a state name.
void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("unscaledTime", &Animator::unscaledTime)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
}

RACER_REGISTER_COMPONENT(Animator);

}  // namespace engine
