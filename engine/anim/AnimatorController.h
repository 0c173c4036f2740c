#pragma once
// The definition of an animation controller: parameters, named states that
// animate properties of the object and its children over time, and the
// transitions between them. Content writes it inline in an Animator's
// "controller" field or as an asset file:
//
//   {"parameters": [{"name": "Zoom", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 0}],
//    "defaultState": "Idle",
//    "states": [
//      {"name": "Idle"},
//      {"name": "CameraZoomIn", "duration": 0.25,
//       "tracks": [{"target": "GameCam", "property": "VirtualCamera.fieldOfView",
//                   "curve": {"keys": [[0, 60], [0.25, 50]]}}]},
//      {"name": "CameraZoomOut", "next": "Idle",
//       "tracks": [{"target": "GameCam", "property": "VirtualCamera.fieldOfView",
//                   "curve": {"keys": [[0, 50], [0.4, 60]]}}]}],
//    "transitions": [
//      {"from": "Idle", "to": "CameraZoomIn", "trigger": "Zoom", "fade": 0.05},
//      {"from": "*", "to": "Idle", "when": [{"parameter": "Speed", "less": 1}]}]}
//
// A track's target is a child path below the animator's object ("" for the
// object itself, "/Root/Child" for a path from the top of its scene); its property is "Type.field" for a float field of a
// registered component, "Type.field.x" for one axis of a vector field, or
// "Transform.localPosition.x" / "localScale.y" / "localRotation.z" (degrees).
// A state lasts "duration" seconds (default: its longest curve); "next" and
// transitions with "atEnd" leave it when that time is up.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Registry.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Float };

template <>
struct EnumNames<AnimatorParameterType> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, AnimatorParameterType> values[] = {
      {"Trigger", AnimatorParameterType::Trigger},
      {"Bool", AnimatorParameterType::Bool},
      {"Float", AnimatorParameterType::Float}};
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultValue = 0;  // bools: 0 or 1
};

struct AnimatorCondition {
  enum class Mode { IsSet, IsClear, Greater, Less };
  std::string parameter;
  Mode mode = Mode::IsSet;
  float threshold = 0;
};

struct AnimatorTrack {
  std::string target;     // "Child/Path" below the animator's object, "/Root/Path" in its scene, "" itself
  std::string component;  // registered type name, or "Transform"
  std::string field;      // "fieldOfView", "localScale"
  int axis = -1;          // 0..2 for one axis of a vector, -1 for a float
  AnimationCurve curve;   // value by seconds since the state was entered
  std::string Property() const;  // as written: "Transform.localScale.x"
};

struct AnimatorState {
  std::string name;
  float duration = 0;  // seconds at speed 1
  float speed = 1;
  bool loop = false;   // tracks restart every duration
  std::vector<AnimatorTrack> tracks;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 from any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool atEnd = false;  // only once the state's duration is up
  float fade = 0;      // seconds over which the tracks move from where they are
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;  // index; ignored when there are no states

  int FindState(const std::string& name) const;  // -1 when absent
  const AnimatorParameter* FindParameter(const std::string& name) const;

  // Parses the form above; errors name the file and the field.
  static std::shared_ptr<AnimatorController> FromJson(const Json& json, ReadContext& c);
  const Json& Source() const { return source_; }

 private:
  Json source_;
};

// Inline definition or the path of a controller asset.
template <>
struct FieldCodec<std::shared_ptr<const AnimatorController>> {
  static constexpr const char* kind = "animatorController";
  static void Read(std::shared_ptr<const AnimatorController>& v, const Json& j, ReadContext& c);
  static Json Write(const std::shared_ptr<const AnimatorController>& v, WriteContext&);
};

}  // namespace engine
