#pragma once
// Keeps a racer's name tag from covering the human racer's own car: while
// the tag's box on screen overlaps where that car is drawn (its renderers'
// bounds, `margin` canvas units wider), the tag's canvas fades down to
// `coveredAlpha`, and back up once it is clear. Sits on the tag's canvas.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

class PlayerController;

class NameTagFade : public engine::Component {
 public:
  float coveredAlpha = 0.0f;
  float fadeSpeed = 8.0f;  // opacity per second of unscaled time
  float margin = 8.0f;     // canvas units around the car

  // Whether the tag covers the human racer's car now.
  bool Covers() const;

  void OnLateFrame() override;
  static void Describe(engine::TypeBuilder<NameTagFade>& t);

 private:
  engine::Ref<PlayerController> human_;
};
