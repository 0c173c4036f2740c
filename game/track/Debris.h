#pragma once
// What is left of a broken wall while its pieces fly: the drawn pieces, so
// that the camera can keep them from covering the racer it follows. The
// camera's clear-sight helper stops drawing a piece while it stands between
// the lens and that racer (its physics are untouched: only the picture
// changes). After `watch` seconds the pieces lie behind the race; the record
// goes and every piece is drawn again.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {
class Renderer;
}

class Debris : public engine::Component {
 public:
  float watch = 3.0f;  // seconds the pieces are looked after
  std::vector<engine::Ref<engine::Renderer>> pieces;

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The records of every engine enabled on an active object: asked each
  // frame, where a search of the scenes would walk a whole long level
  // whenever anything came or went.
  static const std::vector<engine::ObjectId>& Enabled();

  static void Describe(engine::TypeBuilder<Debris>& t) { t.Field("watch", &Debris::watch); }
};
