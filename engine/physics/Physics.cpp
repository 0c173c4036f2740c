/*
 * Runs ray casts and sphere overlaps against the current engine's Bullet world, and holds the
 * settings for gravity, layer pairs and trigger hits. A query checks its input, syncs the world
 * through WorldForQuery, lets Bullet gather candidates, then narrows them to single colliders and
 * sorts them. Without an engine or a physics world the result is empty. The settings sit in one
 * static object outside the worlds, which read them through physics_settings.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

// Rays of "infinite" length stop here: far beyond any track, short enough
// for single-precision Bullet.
constexpr float kLongestRay = 1e5f;

struct Settings {
  std::array<unsigned, Layers::kCount> masks;
  glm::vec3 gravity;
  bool hitTriggers;
  unsigned version = 0;
  Settings() { Reset(); }
  void Reset() {
    masks.fill(~0u);
    gravity = {0, -9.81f, 0};
    hitTriggers = true;
    // Counts up rather than restarting, so a world that remembers an earlier version notices the
    // reset and filters its pairs again.
    ++version;
  }
};
Settings& S() {
  static Settings s;
  return s;
}

void CheckLayer(int layer, const char* name) {
  if (layer < 0 || layer >= Layers::kCount)
    throw ArgumentOutOfRangeError("Layer " + std::to_string(layer) + " is not between 0 and 31.", name);
}

PhysicsWorldImpl* WorldForQuery() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  PhysicsWorld* w = e->FindSubsystem<PhysicsWorld>();
  if (!w) return nullptr;
  // Must come before the query, or colliders moved by code since the last step would be found at
  // their old place.
  w->SyncForQuery();
  return &w->impl();
}

// Maps the child index Bullet reports for a compound to its collider. Without a usable index the
// answer is clear only when there is one child; otherwise it is null and the hit is dropped.
ColliderState* ChildAt(BodyState* b, int index) {
  if (!b || b->children.empty()) return nullptr;
  if (index >= 0 && static_cast<std::size_t>(index) < b->children.size()) return b->children[static_cast<std::size_t>(index)];
  return b->children.size() == 1 ? b->children[0] : nullptr;
}

bool Inside(const Collider& c, glm::vec3 p) {
  // ClosestPoint returns an inside point itself, but the trip through local space rounds it, hence
  // the small tolerance.
  return glm::distance(ClosestPoint(GeometryOf(c), p), p) < 1e-5f;
}

struct RayCollector : btCollisionWorld::RayResultCallback {
  struct Hit {
    float fraction;
    glm::vec3 normal;
    Collider* collider;
  };
  unsigned mask;
  bool hitTriggers;
  bool all;
  glm::vec3 origin;
  std::vector<Hit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* e = static_cast<Entry*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!e) return false;
    if (e->trigger && !hitTriggers) return false;
    // A body's layers are the union of its children's, so this is only a coarse test;
    // addSingleResult checks the layer of the child actually hit.
    return e->collider ? ((mask >> e->collider->layer) & 1u) : (e->layers & mask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* e = static_cast<Entry*>(r.m_collisionObject->getUserPointer());
    ColliderState* s = e->collider ? e->collider : ChildAt(e->body, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    // Returning the unchanged fraction ignores this hit without shortening the ray, so colliders
    // behind it can still be found.
    if (!s || !((mask >> s->layer) & 1u)) return m_closestHitFraction;
    // A ray that starts inside a collider does not hit it.
    if (Inside(*s->collider, origin)) return m_closestHitFraction;
    glm::vec3 n = ToGlm(normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    float len = glm::length(n);
    if (len > 0) n /= len;
    hits.push_back({static_cast<float>(r.m_hitFraction), n, s->collider});
    m_collisionObject = r.m_collisionObject;
    // Leaving the fraction alone keeps the ray at full length, so farther hits are reported too.
    // Otherwise the ray is cut at this hit and only nearer ones matter.
    if (all) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

std::vector<RaycastHit> Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask, bool all) {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  // The negated comparisons also reject NaN. An infinite maxDistance passes and is cut to
  // kLongestRay below.
  if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return out;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return out;
  PhysicsWorldImpl* w = WorldForQuery();
  if (!w) return out;
  glm::vec3 d = direction / len;
  float reach = std::min(maxDistance, kLongestRay);
  RayCollector cb;
  cb.mask = layerMask;
  cb.hitTriggers = S().hitTriggers;
  cb.all = all;
  cb.origin = origin;
  w->world.rayTest(ToBt(origin), ToBt(origin + d * reach), cb);
  for (auto& h : cb.hits) {
    RaycastHit hit;
    // Bullet's fraction is relative to the ray cast, not to maxDistance: 0.25 of a reach of 100 is
    // a distance of 25.
    hit.distance = h.fraction * reach;
    hit.point = origin + d * hit.distance;
    hit.normal = h.normal;
    hit.collider = h.collider;
    out.push_back(hit);
  }
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  // Even a nearest-only cast can collect several hits, since each nearer one is appended as the
  // ray shrinks; after sorting, the first is the nearest.
  if (!all && out.size() > 1) out.resize(1);
  return out;
}

struct AabbCollector : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*> objects;
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

}  // namespace

namespace physics_settings {
// Clamps instead of throwing as the public calls do, matching how the world clamps object layers.
unsigned CollisionMask(int layer) { return S().masks[static_cast<std::size_t>(std::clamp(layer, 0, 31))]; }
unsigned Version() { return S().version; }
glm::vec3 Gravity() { return S().gravity; }
bool QueriesHitTriggers() { return S().hitTriggers; }
}  // namespace physics_settings

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask) {
  auto hits = Cast(origin, direction, maxDistance, layerMask, false);
  if (hits.empty()) return false;
  // Written only on success; after a miss the caller's hit keeps its old contents.
  hit = hits.front();
  return true;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask) {
  return !Cast(origin, direction, maxDistance, layerMask, false).empty();
}

std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask) {
  return Cast(origin, direction, maxDistance, layerMask, true);
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, unsigned layerMask) {
  std::vector<Collider*> out;
  // A radius of 0 is allowed and finds the shapes containing the point; NaN and negative radii
  // find nothing.
  if (!(radius >= 0) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return out;
  PhysicsWorldImpl* w = WorldForQuery();
  if (!w) return out;
  AabbCollector cb;
  w->broadphase.aabbTest(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)), cb);
  bool triggers = S().hitTriggers;
  auto test = [&](ColliderState* s) {
    if (!s || !((layerMask >> s->layer) & 1u)) return;
    if (s->placedTrigger && !triggers) return;
    // The broadphase tested the cube around the sphere, whose corners lie about 1.73 radii out,
    // and whole compounds at once, so each collider's own distance is measured here.
    glm::vec3 q = ClosestPoint(GeometryOf(*s->collider), center);
    if (glm::distance(q, center) <= radius) out.push_back(s->collider);
  };
  for (btCollisionObject* o : cb.objects) {
    auto* e = static_cast<Entry*>(o->getUserPointer());
    if (!e) continue;
    if (e->collider) test(e->collider);
    else if (e->body) for (ColliderState* s : e->body->children) test(s);
  }
  // Broadphase order depends on its tree; callers get a stable one.
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) {
    return KeyOf(*a) < KeyOf(*b);
  });
  return out;
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
  CheckLayer(a, "a");
  CheckLayer(b, "b");
  auto& m = S().masks;
  // Called for both orders because the world's filters look up only one side's mask. Turning off
  // layers 2 and 5 clears bit 5 of mask 2 and bit 2 of mask 5.
  auto set = [&](int x, int y) {
    if (collide) m[static_cast<std::size_t>(x)] |= 1u << y;
    else m[static_cast<std::size_t>(x)] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Tells worlds to refresh their broadphase proxies at the next sync, so pairs already
  // overlapping are filtered by the new matrix.
  ++S().version;
}

bool Physics::GetLayerCollision(int a, int b) {
  CheckLayer(a, "a");
  CheckLayer(b, "b");
  return (S().masks[static_cast<std::size_t>(a)] >> b) & 1u;
}

glm::vec3 Physics::gravity() { return S().gravity; }
// No version change is needed: the world's sync compares gravity by value.
void Physics::SetGravity(glm::vec3 g) { S().gravity = g; }
bool Physics::queriesHitTriggers() { return S().hitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { S().hitTriggers = hit; }
void Physics::ResetSettings() { S().Reset(); }

}  // namespace engine
