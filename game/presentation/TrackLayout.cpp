#include "game/presentation/TrackLayout.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/presentation/TrackCreator.h"
#include "game/presentation/TrackPartSize.h"

RACER_REGISTER_COMPONENT(TrackLayout);

void TrackLayout::Describe(engine::TypeBuilder<TrackLayout>& t) {
  t.Field("dirX", &TrackLayout::dirX)
      .Field("dirY", &TrackLayout::dirY)
      .Field("dirZ", &TrackLayout::dirZ)
      .Field("offset", &TrackLayout::offset)
      .Validate(&TrackLayout::CheckPieces);
}

void TrackLayout::CheckPieces(const engine::ReportSetting& report) const {
  const engine::Transform& root = transform();
  for (int i = 0; i < root.childCount(); ++i) {
    const engine::GameObject& piece = root.GetChild(i)->gameObject();
    if (!piece.GetComponentInChildren<TrackPartSize>(true)) {
      report("children", "piece '" + piece.Name() + "' has no TrackPartSize to say how long it is");
      return;
    }
  }
}

void TrackLayout::OnStart() {
  try {
    TrackCreator::CreateTrack(transform(), dirX, dirY, dirZ, offset);
  } catch (const engine::NullReferenceError& e) {
    engine::Log::Errorf("{}", e.what());
  }
}
