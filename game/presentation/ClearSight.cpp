#include "game/presentation/ClearSight.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/GameObjectInl.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/presentation/HideObjects.h"
#include "game/presentation/Sight.h"
#include "game/track/Debris.h"

RACER_REGISTER_COMPONENT(ClearSight);

namespace {

// Whether the segment a..b passes through the box.
bool SegmentHits(glm::vec3 a, glm::vec3 b, const engine::Bounds& box) {
  return engine::SegmentMeetsBox<3>(a, b - a, box.min(), box.max(), 1e-6f);
}

}  // namespace

void ClearSight::OnStart() {
  brain = GetComponent<engine::CameraBrain>();
  Collect();
}

void ClearSight::Collect() {
  groups.clear();
  std::vector<engine::Renderer*> renderers;
  for (HideObjects* marker : engine::FindObjectsOfType<HideObjects>()) {
    renderers.clear();
    marker->gameObject().GetComponentsInChildren(renderers);
    if (renderers.empty()) continue;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const engine::Renderer* r : renderers) {
      const engine::RenderBounds b = r->WorldBounds();
      lo = glm::min(lo, b.center - b.extents);
      hi = glm::max(hi, b.center + b.extents);
    }
    Group g;
    g.marker = marker;
    g.bounds = engine::Bounds::FromMinMax(lo, hi);
    groups.push_back(std::move(g));
  }
  // Runs of groups near one another along the track, each under one box: a
  // run wholly clear of the view, with none of it hidden, is let go whole.
  std::vector<std::uint32_t> order(groups.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return groups[a].bounds.center.z < groups[b].bounds.center.z;
  });
  runs.clear();
  for (std::size_t at = 0; at < order.size(); at += kRun) {
    Run run;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (std::size_t k = at; k < std::min(order.size(), at + kRun); ++k) {
      const Group& g = groups[order[k]];
      lo = glm::min(lo, g.bounds.min());
      hi = glm::max(hi, g.bounds.max());
      groups[order[k]].run = static_cast<std::uint32_t>(runs.size());
      run.members.push_back(order[k]);
    }
    run.bounds = engine::Bounds::FromMinMax(lo, hi);
    runs.push_back(std::move(run));
  }
}

bool ClearSight::Clear(const engine::Bounds& bounds, const View& view, float spreadOfCentres) const {
  // Wide of the slack the exact tests leave to rounding, so that a group
  // let go here is one InTheWay would let go too.
  constexpr float kSlack = 0.01f;
  const glm::vec3 lo = bounds.min() - glm::vec3(sightMargin + kSlack), hi = bounds.max() + glm::vec3(sightMargin + kSlack);
  const glm::vec3 a = glm::min(view.eye, view.target), b = glm::max(view.eye, view.target);
  const bool offSegment = lo.x > b.x || lo.y > b.y || lo.z > b.z || hi.x < a.x || hi.y < a.y || hi.z < a.z;
  if (!offSegment) return false;
  const float along = glm::dot(bounds.center - view.eye, view.forward);
  const float spread = glm::dot(bounds.extents, glm::abs(view.forward));
  // A run's box takes the largest slack any group in it could have, and a
  // little for the rounding of its own sums.
  const float slack = kSlack + 1e-4f * (glm::length(bounds.center - view.eye) + spreadOfCentres) +
                      (spreadOfCentres > 0 ? 1e-3f : 0.0f);
  return along + spread < -slack || along - spread > view.targetDepth + slack;
}

bool ClearSight::InSlice(const engine::Bounds& box, const View& view, float depth) {
  const glm::vec3 lo = box.min(), hi = box.max();
  glm::vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const glm::vec3 d = p - view.eye;
    corner[i] = {glm::dot(d, view.right), glm::dot(d, view.up), glm::dot(d, view.forward)};
  }
  // Separating planes of the slice from the lens to `depth`.
  auto allOutside = [&](auto outside) {
    for (const glm::vec3& c : corner)
      if (!outside(c)) return false;
    return true;
  };
  if (allOutside([&](glm::vec3 c) { return c.z < 0; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.z > depth; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.x > c.z * view.tanHalfWidth; })) return false;
  if (allOutside([&](glm::vec3 c) { return -c.x > c.z * view.tanHalfWidth; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.y > c.z * view.tanHalfHeight; })) return false;
  if (allOutside([&](glm::vec3 c) { return -c.y > c.z * view.tanHalfHeight; })) return false;
  return true;
}

bool ClearSight::InTheWay(const Group& g, const View& view) const {
  engine::Bounds wide = g.bounds;
  wide.extents += glm::vec3(sightMargin);
  if (SegmentHits(view.eye, view.target, wide)) return true;
  // In the picture and not beyond the target: with the racer ahead, that is
  // what the camera is about to pass through (the gate pair the racer is
  // taking, both panels of it), however it lies in the picture.
  return InSlice(g.bounds, view, view.targetDepth);
}

bool ClearSight::Covers(const engine::Bounds& piece, const View& view) const {
  engine::Bounds wide = piece;
  wide.extents += glm::vec3(sightMargin);
  // Across the line of sight the piece hides the racer; in the nearer half
  // of the way there it fills the picture wherever it flies.
  return SegmentHits(view.eye, view.target, wide) || InSlice(piece, view, view.racerDepth * 0.5f);
}

void ClearSight::KeepPiecesClear(const View* view) const {
  for (engine::ObjectId id : Debris::Enabled()) {
    auto* debris = static_cast<Debris*>(engine::Object::Lookup(id));
    if (!debris) continue;
    for (engine::Ref<engine::Renderer>& piece : debris->pieces)
      if (engine::Renderer* r = piece.Get()) {
        const engine::RenderBounds b = r->WorldBounds();
        r->visible = !view || !Covers(engine::Bounds::FromMinMax(b.center - b.extents, b.center + b.extents), *view);
      }
  }
}

void ClearSight::Hide(Group& g) {
  HideObjects* marker = g.marker.Get();
  if (!marker) return;
  g.layers.clear();
  std::vector<engine::Transform*> stack{&marker->transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    g.layers.emplace_back(&t->gameObject(), t->gameObject().Layer());
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
  marker->MoveToLayer(&marker->transform());
  g.hidden = true;
  ++runs[g.run].hidden;
}

void ClearSight::Show(Group& g) {
  for (auto& [object, layer] : g.layers)
    if (engine::GameObject* o = object.Get()) o->SetLayer(layer);
  g.layers.clear();
  g.hidden = false;
  --runs[g.run].hidden;
}

void ClearSight::OnLateFrame() {
  engine::CameraBrain* b = brain.Get();
  engine::VirtualCamera* live = b ? b->ActiveVirtualCamera() : nullptr;
  engine::Transform* look = live ? live->lookAt.Get() : nullptr;
  if (!look) {
    for (Group& g : groups)
      if (g.hidden) Show(g);
    KeepPiecesClear(nullptr);
    return;
  }
  engine::Transform& eye = transform();
  const glm::vec3 target = look->position() + glm::vec3(0, targetHeight, 0);

  if (solidLayers != 0) {
    // Seen from the target, nothing solid may stand in front of the camera.
    glm::vec3 out = eye.position() - target;
    const float length = glm::length(out);
    if (length > 1e-3f) {
      out /= length;
      float nearest = length;
      for (const engine::RaycastHit& hit :
           engine::Physics::RaycastAll(target, out, length + keepOut, static_cast<unsigned>(solidLayers)))
        if (hit.collider && !hit.collider->isTrigger()) nearest = std::min(nearest, hit.distance - keepOut);
      if (nearest < length) eye.SetPosition(target + out * std::max(nearest, 0.0f));
    }
  }

  View view;
  view.eye = eye.position();
  view.target = target;
  view.forward = eye.forward();
  view.right = eye.rotation() * glm::vec3(1, 0, 0);
  view.up = eye.rotation() * glm::vec3(0, 1, 0);
  // A little past the target: the piece the racer is driving through goes
  // as the racer meets it, not once the camera is in it.
  view.racerDepth = glm::dot(target - view.eye, view.forward);
  view.targetDepth = view.racerDepth + reach;
  float fieldOfView = 60.0f, aspect = 9.0f / 16.0f;
  if (const auto* lens = GetComponent<engine::Camera>()) {
    fieldOfView = lens->fieldOfView;
    aspect = lens->Aspect();
  }
  // A little wider than the lens: a piece just off the edge still shows its border.
  view.tanHalfHeight = std::tan(glm::radians(fieldOfView * 0.5f)) * 1.1f;
  view.tanHalfWidth = view.tanHalfHeight * aspect;
  // The groups of the runs that may hold one to change, in their own order.
  looked.clear();
  for (const Run& run : runs)
    if (run.hidden > 0 || !Clear(run.bounds, view, glm::length(run.bounds.extents)))
      looked.insert(looked.end(), run.members.begin(), run.members.end());
  std::sort(looked.begin(), looked.end());
  for (std::uint32_t i : looked) {
    Group& g = groups[i];
    // Most groups lie well behind the lens or beyond the target: a shown one
    // there stays shown, without looking it up.
    if (!g.hidden && Clear(g.bounds, view)) continue;
    if (!g.marker) continue;
    const bool inTheWay = InTheWay(g, view);
    if (inTheWay && !g.hidden) Hide(g);
    else if (!inTheWay && g.hidden) Show(g);
  }
  // Headless nothing is drawn: no piece needs keeping out of the picture.
  if (scenery::Watched()) KeepPiecesClear(&view);
}

bool ClearSight::IsHidden(const HideObjects& marker) const {
  for (const Group& g : groups)
    if (g.marker.Get() == &marker) return g.hidden;
  return false;
}

int ClearSight::HiddenCount() const {
  return static_cast<int>(std::count_if(groups.begin(), groups.end(), [](const Group& g) { return g.hidden; }));
}

void ClearSight::Describe(engine::TypeBuilder<ClearSight>& t) {
  t.Field("sightMargin", &ClearSight::sightMargin)
      .Field("solidLayers", &ClearSight::solidLayers)
      .Field("keepOut", &ClearSight::keepOut)
      .Field("targetHeight", &ClearSight::targetHeight)
      .Field("reach", &ClearSight::reach);
}
