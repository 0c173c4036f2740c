/*
 * Lays a transform's children out in a row, in child order, along the chosen axes.
 */
#include "game/presentation/TrackCreator.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "game/presentation/TrackPartSize.h"

RACER_REGISTER_COMPONENT(TrackPartSize);

void TrackCreator::CreateTrack(engine::Transform& t, bool dirX, bool dirY, bool dirZ, float offset) {
  float d = 0.0f;
  for (int i = 0; i < t.childCount(); ++i) {
    engine::Transform& piece = *t.GetChild(i);
    const TrackPartSize* size = piece.gameObject().GetComponentInChildren<TrackPartSize>(true);
    // Pieces before the failing one have already been moved when this is thrown; later ones keep
    // their places.
    if (!size)
      throw engine::NullReferenceError("track piece '" + piece.gameObject().Path() + "' has no TrackPartSize");
    if (i == 0) {
      piece.SetLocalPosition(glm::vec3(0.0f));
    } else {
      // Each chosen axis gets the full distance, so two axes give a diagonal row.
      glm::vec3 p(dirX ? d : 0.0f, dirY ? d : 0.0f, dirZ ? d : 0.0f);
      piece.SetLocalPosition(p);
      trackDirection = p;
    }
    // Sizes 10 and 20 with offset 1 put the second piece at 11 and the third at 32.
    d += size->partSize + offset;
  }
}
