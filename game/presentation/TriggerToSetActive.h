#pragma once
// Switches an object on (a flock of birds, a banner that unrolls) when a
// collider tagged "Player" enters this object's trigger volume; it never
// switches it off again.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class TriggerToSetActive : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
  static void Describe(engine::TypeBuilder<TriggerToSetActive>& t) {
    t.Field("objectToSetActive", &TriggerToSetActive::objectToSetActive);
  }

 private:
  engine::Ref<engine::GameObject> objectToSetActive;
};
