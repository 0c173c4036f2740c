#pragma once
// Spins the picture on its own object (a sunburst behind a medal, a loading
// wheel) by `rotationSpeed` degrees every frame, counter-clockwise for
// positive values. The step is per frame, not per second: at the default
// -0.5 and 60 frames a second the picture turns 30 degrees a second, clockwise.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiImage.h"

class RotateSprite : public engine::Component {
 public:
  float rotationSpeed = -0.5f;  // degrees per frame

  void OnCreate() override;
  void OnFrame() override { RotateImg(rotationSpeed); }
  static void Describe(engine::TypeBuilder<RotateSprite>& t);

 private:
  void RotateImg(float degrees);
  engine::Ref<engine::UiImage> img;
};
