#include "game/presentation/Sight.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace scenery {

namespace {

// The picture's view as the frame began: every mover of a frame asks the
// same question of it, so it is worked out once.
struct View {
  std::uint64_t engine = 0;
  long long frame = -1;
  bool watched = false;
  std::array<glm::vec4, 6> planes{};
  glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f};
  float fogOut = std::numeric_limits<float>::max();
};

const View& Current() {
  static View view;
  const std::uint64_t engine = engine::Engine::Current().Id();
  const long long frame = engine::Time::FrameCount();
  if (view.engine == engine && view.frame == frame) return view;
  view = View{};
  view.engine = engine;
  view.frame = frame;
  const engine::Camera* camera = engine::RenderSystem::Current() ? engine::Camera::Main() : nullptr;
  if (!camera) return view;
  view.watched = true;
  const glm::mat4 t = glm::transpose(camera->ProjectionMatrix() * camera->ViewMatrix());
  view.planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : view.planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  view.eye = camera->transform().position();
  view.forward = camera->transform().forward();
  // Past the fog's end a piece is drawn in the fog's colour whatever its pose.
  const engine::RenderSettings& look = engine::RenderSettings::Current();
  if (look.fog && look.fogEnd > look.fogStart) view.fogOut = look.fogEnd;
  return view;
}

}  // namespace

bool Watched() { return Current().watched; }

bool MayBeSeen(glm::vec3 center, float radius) {
  const View& v = Current();
  if (!v.watched) return false;
  const float r = radius + kSightMargin;
  const glm::vec3 d = center - v.eye;
  if (glm::dot(d, d) <= (kSightNear + r) * (kSightNear + r)) return true;
  if (glm::dot(d, v.forward) - r >= v.fogOut) return false;
  for (const glm::vec4& p : v.planes)
    if (glm::dot(glm::vec3(p), center) + p.w < -r) return false;
  return true;
}

void Watch::Look(const engine::GameObject& mover) {
  if (looked_) return;
  looked_ = true;
  physical_ = mover.GetComponentInChildren<engine::Collider>(true) != nullptr ||
              mover.GetComponentInChildren<engine::Rigidbody>(true) != nullptr;
}

bool Watch::HandOver(engine::Component& mover) {
  if (handed_) return false;
  Look(mover.gameObject());
  if (physical_) return false;
  handed_ = true;
  engine::Engine::Current().Subsystem<Decoration>().Add(mover);
  return true;
}

void Decoration::Add(engine::Component& mover) {
  // Movers that went are dropped now and then, so that a run of many
  // levels without a picture does not keep them all.
  if (movers_.size() >= 2 * kept_ + 64) {
    std::erase_if(movers_, [](engine::ObjectId id) { return engine::Object::Lookup(id) == nullptr; });
    kept_ = movers_.size();
  }
  movers_.push_back(mover.Id());
}

void Decoration::StepsDone(float) {
  if (!Watched()) return;
  // Called as the engine calls a frame hook, in the order they came.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < movers_.size(); ++i) {
    auto* c = static_cast<engine::Component*>(engine::Object::Lookup(movers_[i]));
    if (!c) continue;
    movers_[kept++] = movers_[i];
    if (c->Enabled() && c->WasStarted() && !c->IsDestroyPending() && c->gameObject().ActiveInHierarchy()) c->OnFrame();
  }
  movers_.resize(kept);
  kept_ = kept;
}

bool Watch::Seen(const engine::GameObject& mover, float extra) {
  Look(mover);
  if (physical_) return true;
  if (!Watched()) return false;
  if (!measured_) {
    // Measured once, the first time a picture is drawn: a mover's pieces
    // turn or slide about its origin but keep their distance from it.
    measured_ = true;
    const glm::vec3 origin = mover.transform().position();
    std::vector<engine::MeshRenderer*> pieces;
    mover.GetComponentsInChildren<engine::MeshRenderer>(pieces, true);
    for (const engine::MeshRenderer* r : pieces) {
      const engine::RenderBounds b = r->WorldBounds();
      reach_ = std::max(reach_, glm::distance(origin, b.center) + glm::length(b.extents));
    }
  }
  return MayBeSeen(mover.transform().position(), reach_ + extra);
}

}  // namespace scenery
