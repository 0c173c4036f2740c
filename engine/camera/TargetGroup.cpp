/*
 * Keeps a group's transform at the weighted average position of its members, at most once a frame.
 * Cameras, the brain and the group's own late frame can all call UpdateForFrame; the stored frame
 * number lets the first do the work. Enabling and disabling the group enters it in and removes it
 * from the CameraRegistry, where the brain finds it. Average, radius and empty check share one
 * test of which members count.
 */
#include "engine/camera/TargetGroup.h"

#include "engine/camera/CameraRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Leaving out weights of zero or less means the total in Center can't cancel to zero while some
// member counts.
bool Counts(const TargetGroupMember& m) { return m.weight > 0 && m.target.Alive(); }
}  // namespace

bool TargetGroup::AddMember(Transform* target, float weight, float radius) {
  if (!target || FindMember(target) >= 0) return false;
  members.push_back({target, weight, radius});
  return true;
}

bool TargetGroup::RemoveMember(const Transform* target) {
  auto before = members.size();
  // A null argument matches members whose target is gone, so it clears those out.
  std::erase_if(members, [&](const TargetGroupMember& m) { return m.target.Get() == target; });
  return members.size() != before;
}

int TargetGroup::FindMember(const Transform* target) const {
  for (std::size_t i = 0; i < members.size(); ++i)
    if (target && members[i].target.Get() == target) return static_cast<int>(i);
  return -1;
}

bool TargetGroup::IsEmpty() const { return std::none_of(members.begin(), members.end(), Counts); }

glm::vec3 TargetGroup::Center() const {
  glm::vec3 sum(0.0f);
  float total = 0;
  for (auto& m : members)
    if (Counts(m)) {
      sum += m.target->position() * m.weight;
      total += m.weight;
    }
  // Weight 2 at x = 0 and weight 1 at x = 3 give (0 + 3) / 3 = 1.
  return total > 0 ? sum / total : transform().position();
}

float TargetGroup::BoundingRadius() const {
  glm::vec3 c = Center();
  float r = 0;
  // Weight decides only whether a member counts, not how far it reaches. With members at distances
  // 1 and 2 and radii 2 and 0, the result is max(3, 2) = 3.
  for (auto& m : members)
    if (Counts(m)) r = std::max(r, glm::length(m.target->position() - c) + std::max(m.radius, 0.0f));
  return r;
}

void TargetGroup::UpdateForFrame() {
  long long frame = Time::FrameCount();
  if (frame == updatedFrame_) return;
  // Marked even when the group is empty, so a member added later in the frame moves it only from
  // the next one.
  updatedFrame_ = frame;
  if (!IsEmpty()) transform().SetPosition(Center());
}

void TargetGroup::OnEnable() { CameraRegistry::Of(Engine::Current()).Add(*this); }

void TargetGroup::OnDisable() {
  if (Engine* e = Engine::CurrentOrNull()) CameraRegistry::Of(*e).Remove(*this);
}

void TargetGroup::Describe(TypeBuilder<TargetGroup>& t) { t.Field("members", &TargetGroup::members); }

RACER_REGISTER_COMPONENT(TargetGroup);

void FieldCodec<TargetGroupMember>::Read(TargetGroupMember& v, const Json& j, ReadContext& c) {
  const std::string field = c.field;
  if (!j.is_object()) c.Fail("expected {\"target\": {\"ref\": \"id\"}, \"weight\": 1, \"radius\": 0}");
  for (auto& [key, value] : j.items()) {
    // Set before the value is read, so an error names the exact key. Keys not given leave v as it
    // was.
    c.field = field + "." + key;
    if (key == "target") FieldCodec<Ref<Transform>>::Read(v.target, value, c);
    else if (key == "weight") FieldCodec<float>::Read(v.weight, value, c);
    else if (key == "radius") FieldCodec<float>::Read(v.radius, value, c);
    else c.Fail("unknown member key (expected target, weight, radius)");
  }
  c.field = field;
}

Json FieldCodec<TargetGroupMember>::Write(const TargetGroupMember& v, WriteContext& w) {
  return Json{{"target", FieldCodec<Ref<Transform>>::Write(v.target, w)}, {"weight", v.weight}, {"radius", v.radius}};
}

}  // namespace engine
