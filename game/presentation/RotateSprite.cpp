/*
 * Advances the rotation of the image found in OnCreate by a fixed step per call.
 */
#include "game/presentation/RotateSprite.h"

#include <cmath>

RACER_REGISTER_COMPONENT(RotateSprite);

void RotateSprite::OnCreate() { img = GetComponent<engine::UiImage>(); }

void RotateSprite::RotateImg(float degrees) {
  // fmod keeps the sign, so the angle stays between -360 and 360: -359.75 with a step of -0.5
  // becomes -0.25.
  if (engine::UiImage* image = img.Get()) image->rotation = std::fmod(image->rotation + degrees, 360.0f);
}

void RotateSprite::Describe(engine::TypeBuilder<RotateSprite>& t) {
  t.Field("rotationSpeed", &RotateSprite::rotationSpeed);
}
