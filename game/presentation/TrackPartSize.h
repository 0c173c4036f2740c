#pragma once
// The length of one track piece, for TrackCreator to lay pieces end to end.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class TrackPartSize : public engine::Component {
 public:
  float partSize = 1.0f;  // scene units along the direction the pieces are laid
  static void Describe(engine::TypeBuilder<TrackPartSize>& t) { t.Field("partSize", &TrackPartSize::partSize); }
};
