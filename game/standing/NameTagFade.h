#pragma once
// Keeps a racer's name tag readable and where it belongs. The tag's canvas
// fades down to `coveredAlpha` while its box on screen overlaps where the
// human racer's car is drawn (its renderers' bounds, `margin` canvas units
// wider), and back up once it is clear. It fades out altogether while its
// own racer's car is off the screen (or under the banner strip, the bottom
// `bottomStrip` canvas units), and while it overlaps the tag of a racer
// nearer the camera, which stays readable on top. Sits on the tag's canvas.
//
// Only a drawn picture shows a tag: without one (a headless run) the fade
// waits where it is. A car's place on the screen is worked out once per
// view of it, however many tags ask in a frame.
#include <cstdint>
#include <optional>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

class PlayerController;
class Vehicle;
namespace engine {
class Camera;
class MeshRenderer;
}

class NameTagFade : public engine::Component {
 public:
  float coveredAlpha = 0.0f;
  float fadeSpeed = 8.0f;  // opacity per second of unscaled time
  float margin = 8.0f;     // canvas units around the car
  float bottomStrip = 0.0f;  // canvas units at the screen's bottom where a car counts as off the screen

  // Whether the tag covers the human racer's car now.
  bool Covers() const;
  // Whether its own racer's car is on the screen (true for a tag on no racer).
  bool OwnerOnScreen() const;
  // Whether it overlaps the tag of a racer nearer the camera.
  bool Crowded() const;

  void OnLateFrame() override;
  static void Describe(engine::TypeBuilder<NameTagFade>& t);

 private:
  // A car's drawn pieces, kept while nothing in the scenes was made,
  // destroyed or switched.
  struct Pieces {
    std::uint64_t engine = 0, structure = ~0ull;
    engine::ObjectId vehicle;
    std::vector<engine::Ref<engine::MeshRenderer>> list;
  };
  // Where a car shows in canvas units of `scale`, as last worked out, and
  // for which view of it.
  struct Placed {
    std::uint64_t engine = 0, structure = ~0ull, cameraStamp = 0, carStamp = 0;
    long long frame = -1;
    engine::ObjectId camera, vehicle;
    float fieldOfView = 0, scale = 0;
    glm::ivec2 screen{-1};
    std::optional<engine::UiBox> box;
  };
  static std::optional<engine::UiBox> ScreenBoxOf(const Vehicle& vehicle, const engine::Camera& camera, float scale,
                                                  Pieces& pieces, Placed& placed);

  engine::Ref<PlayerController> human_;
  mutable Pieces ownerPieces_;
  mutable Placed ownerPlaced_;
};
