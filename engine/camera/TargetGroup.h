#pragma once
// A set of weighted transforms that a virtual camera can follow or look at
// as one: the group's own transform moves to the members' weighted average
// position every late frame. Members whose target is gone or whose weight is
// not positive are left out of the average.
//
// Content: {"type": "TargetGroup", "members": [{"target": {"ref": "racer"}, "weight": 2, "radius": 2}]}
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

struct TargetGroupMember {
  Ref<Transform> target;
  float weight = 1.0f;
  float radius = 0.0f;  // scene units the member takes up around its position
};

class TargetGroup : public Component {
 public:
  std::vector<TargetGroupMember> members;

  // Adds unless the transform is already a member; false when it was.
  bool AddMember(Transform* target, float weight, float radius);
  // Removes every member for the transform; false when there was none.
  bool RemoveMember(const Transform* target);
  int FindMember(const Transform* target) const;  // index, or -1

  // No member counts toward the average: the group stays where it is.
  bool IsEmpty() const;
  glm::vec3 Center() const;    // weighted average now; the own position when empty
  // Radius around Center() of a sphere that holds every counted member's own sphere.
  float BoundingRadius() const;

  // Moves the transform to Center(). Runs once a frame however many cameras
  // ask, so that whoever reads the group first sees this frame's position.
  void UpdateForFrame();

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override { UpdateForFrame(); }
  static void Describe(TypeBuilder<TargetGroup>& t);

 private:
  long long updatedFrame_ = -1;
};

template <>
struct FieldCodec<TargetGroupMember> {
  static constexpr const char* kind = "targetGroupMember";
  static void Read(TargetGroupMember& v, const Json& j, ReadContext& c);
  static Json Write(const TargetGroupMember& v, WriteContext& w);
};

}  // namespace engine
