/*
 * Puts a whole transform subtree on the hidden layer by recursion, parent before children; a null
 * group is ignored.
 */
#include "game/presentation/HideObjects.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

RACER_REGISTER_COMPONENT(HideObjects);

void HideObjects::MoveToLayer(engine::Transform* groupToHide) {
  if (!groupToHide) return;
  groupToHide->gameObject().SetLayer(hiddenLayer);
  for (engine::Transform* child : groupToHide->children()) MoveToLayer(child);
}
