#include "game/standing/NameTagFade.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/Vehicle.h"

RACER_REGISTER_COMPONENT(NameTagFade);

// Where the vehicle is drawn, in canvas units of `scale`; none when it is
// behind the camera or draws nothing. Tags ask for their own car and for
// each other's many times a frame; the answer stands while the frame, the
// view and the car's pose do.
std::optional<engine::UiBox> NameTagFade::ScreenBoxOf(const Vehicle& vehicle, const engine::Camera& camera, float scale,
                                                      Pieces& pieces, Placed& placed) {
  engine::Engine& e = engine::Engine::Current();
  const std::uint64_t engineId = e.Id(), structure = e.StructureVersion();
  const long long frame = engine::Time::FrameCount();
  const std::uint64_t cameraStamp = camera.transform().ChainStamp(), carStamp = vehicle.transform().ChainStamp();
  const glm::ivec2 screen = engine::Input::ScreenSize();
  if (placed.engine == engineId && placed.structure == structure && placed.frame == frame &&
      placed.camera == camera.Id() && placed.vehicle == vehicle.Id() && placed.cameraStamp == cameraStamp &&
      placed.carStamp == carStamp && placed.fieldOfView == camera.fieldOfView && placed.scale == scale &&
      placed.screen == screen)
    return placed.box;
  if (pieces.engine != engineId || pieces.structure != structure || !(pieces.vehicle == vehicle.Id())) {
    std::vector<engine::MeshRenderer*> found;
    vehicle.gameObject().GetComponentsInChildren<engine::MeshRenderer>(found);
    pieces.list.assign(found.begin(), found.end());
    pieces.engine = engineId;
    pieces.structure = structure;
    pieces.vehicle = vehicle.Id();
  }
  placed = {engineId, structure, cameraStamp, carStamp, frame, camera.Id(), vehicle.Id(), camera.fieldOfView, scale,
            screen, std::nullopt};
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  bool any = false;
  for (const engine::Ref<engine::MeshRenderer>& piece : pieces.list) {
    const engine::MeshRenderer* r = piece.Get();
    if (!r || !r->IsVisible()) continue;
    engine::RenderBounds b = r->WorldBounds();
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner = b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      glm::vec3 s = camera.WorldToScreenPoint(corner);
      if (s.z <= 0) return std::nullopt;
      lo = glm::min(lo, glm::vec2(s) / scale);
      hi = glm::max(hi, glm::vec2(s) / scale);
      any = true;
    }
  }
  if (any) placed.box = engine::UiBox{lo, hi};
  return placed.box;
}

namespace {

bool Overlap(const engine::UiBox& a, const engine::UiBox& b) {
  // Strict comparisons: boxes that merely share an edge don't overlap.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

bool NameTagFade::Covers() const {
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  const PlayerController* human = human_.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (!canvas || !human || !camera || !canvas->IsShown()) return false;
  // The human racer's own tag, if it had one, may sit over its car.
  if (transform().IsChildOf(human->transform())) return false;
  const Player* player = human->GetComponent<Player>();
  const Vehicle* vehicle = player ? player->CurrentVehicle() : nullptr;
  if (!vehicle) return false;
  // Every tag asks about the same car: one answer serves them all.
  static Pieces humanPieces;
  static Placed humanPlaced;
  std::optional<engine::UiBox> car = ScreenBoxOf(*vehicle, *camera, canvas->Scale(), humanPieces, humanPlaced);
  if (!car) return false;
  car->min -= glm::vec2(margin);
  car->max += glm::vec2(margin);
  return Overlap(canvas->Box(), *car);
}

bool NameTagFade::OwnerOnScreen() const {
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  const engine::Camera* camera = engine::Camera::Main();
  const Player* owner = GetComponentInParent<Player>();
  const Vehicle* vehicle = owner ? owner->CurrentVehicle() : nullptr;
  if (!canvas || !camera || !vehicle) return true;
  std::optional<engine::UiBox> car = ScreenBoxOf(*vehicle, *camera, canvas->Scale(), ownerPieces_, ownerPlaced_);
  if (!car) {
    // Drawn by nothing, or partly behind the lens: where the vehicle itself is.
    const glm::vec3 s = camera->WorldToScreenPoint(vehicle->transform().position());
    if (s.z <= 0) return false;
    const glm::vec2 at = glm::vec2(s) / canvas->Scale();
    car = engine::UiBox{at, at};
  }
  const glm::vec2 room = glm::max(glm::vec2(engine::Input::ScreenSize()), glm::vec2(1.0f)) / canvas->Scale();
  return car->max.x > 0 && car->min.x < room.x && car->max.y > 0 && car->min.y < room.y - bottomStrip;
}

bool NameTagFade::Crowded() const {
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  const engine::Camera* camera = engine::Camera::Main();
  if (!canvas || !camera || !canvas->IsShown()) return false;
  const float depth = camera->WorldToScreenPoint(transform().position()).z;
  const engine::UiBox mine = canvas->Box();
  for (const NameTagFade* other : engine::FindObjectsOfType<NameTagFade>()) {
    if (other == this) continue;
    const engine::Canvas* theirs = other->GetComponent<engine::Canvas>();
    if (!theirs || !theirs->IsShown() || !other->OwnerOnScreen()) continue;
    const float otherDepth = camera->WorldToScreenPoint(other->transform().position()).z;
    // The nearer one stays; of two at one depth, the one made first.
    const bool nearer = otherDepth < depth || (otherDepth == depth && other->Id().index < Id().index);
    if (nearer && Overlap(mine, theirs->Box())) return true;
  }
  return false;
}

void NameTagFade::OnLateFrame() {
  engine::Canvas* canvas = GetComponent<engine::Canvas>();
  if (!canvas) return;
  // Nobody sees a tag without a picture; a headless frame needs nothing of it.
  if (!engine::RenderSystem::Current()) return;
  if (!human_) human_ = engine::FindObjectOfType<PlayerController>();
  const float target = !OwnerOnScreen() || Crowded() ? 0.0f : Covers() ? coveredAlpha : 1.0f;
  const float step = fadeSpeed * engine::Time::UnscaledDeltaTime();
  canvas->alpha = canvas->alpha < target ? std::min(target, canvas->alpha + step) : std::max(target, canvas->alpha - step);
}

void NameTagFade::Describe(engine::TypeBuilder<NameTagFade>& t) {
  t.Field("coveredAlpha", &NameTagFade::coveredAlpha)
      .Field("fadeSpeed", &NameTagFade::fadeSpeed)
      .Field("margin", &NameTagFade::margin)
      .Field("bottomStrip", &NameTagFade::bottomStrip);
}
