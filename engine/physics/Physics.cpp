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

// Where a ray from `from` along `delta` (the whole ray) first enters a box
// of half extents `half` posed at `pose`: the fraction of the ray and the
// outward normal of the face it enters by. No hit for a ray that starts
// inside or misses.
bool RayIntoBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& delta,
                float& fraction, btVector3& normal) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 o = (from - pose.getOrigin()) * basis;  // into the box's frame
  const btVector3 d = delta * basis;
  float enter = -1e30f, leave = 1e30f;
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
    float s = -1;  // entering through the face on the minus side
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0 || enter < 0 || enter > 1 || leave < 0) return false;
  fraction = enter;
  btVector3 n(0, 0, 0);
  n[axis] = side;
  normal = basis * n;
  return true;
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
  btVector3 from, delta;  // the ray as Bullet has it
  // Filled from needsCollision too, which Bullet declares const: boxes of
  // their own (the road, barriers, scenery) are met here exactly, without
  // Bullet's iterative cast against a convex shape.
  mutable std::vector<Hit> hits;  // every hit, when all are asked for
  // Otherwise only the nearest: a wheel's probe or a line of sight, many a
  // frame, then costs no list.
  Hit nearest{};
  bool found = false;
  float reach = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* e = static_cast<Entry*>(object->getUserPointer());
    if (!e) return false;
    if (e->trigger && !hitTriggers) return false;
    if (!(e->collider ? ((mask >> e->collider->layer) & 1u) : (e->layers & mask) != 0)) return false;
    if (!e->collider || e->collider->dims.kind != ColliderShape::Box) return true;
    float fraction;
    btVector3 normal;
    if (RayIntoBox(object->getWorldTransform(), ToBt(e->collider->dims.half), from, delta, fraction, normal) &&
        fraction < m_closestHitFraction)
      const_cast<RayCollector*>(this)->Take(*e->collider, object, fraction, ToGlm(normal));
    return false;
  }

  btScalar Take(ColliderState& s, const btCollisionObject* object, float fraction, glm::vec3 n) {
    // A ray that starts inside a collider does not hit it.
    if (Inside(*s.collider, origin)) return m_closestHitFraction;
    if (all) hits.push_back({fraction, n, s.collider});
    else if (!found || fraction * reach < nearest.fraction * reach) nearest = {fraction, n, s.collider};  // the first of equals, as a stable sort by distance keeps
    found = true;
    m_collisionObject = object;
    if (all) return m_closestHitFraction;
    m_closestHitFraction = fraction;
    return fraction;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* e = static_cast<Entry*>(r.m_collisionObject->getUserPointer());
    ColliderState* s = e->collider ? e->collider : ChildAt(e->body, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!s || !((mask >> s->layer) & 1u)) return m_closestHitFraction;
    glm::vec3 n = ToGlm(normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    float len = glm::length(n);
    if (len > 0) n /= len;
    return Take(*s, r.m_collisionObject, static_cast<float>(r.m_hitFraction), n);
  }
};

// Sends the ray through the world into `cb`; false when there is nothing to
// ask (a degenerate ray, no world).
bool Trace(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask, RayCollector& cb, glm::vec3& d) {
  float len = glm::length(direction);
  if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  PhysicsWorldImpl* w = WorldForQuery();
  if (!w) return false;
  d = direction / len;
  cb.reach = std::min(maxDistance, kLongestRay);
  cb.mask = layerMask;
  cb.hitTriggers = S().hitTriggers;
  cb.origin = origin;
  const btVector3 to = ToBt(origin + d * cb.reach);
  cb.from = ToBt(origin);
  cb.delta = to - cb.from;
  w->BringInAlong(cb.from, to);
  w->world.rayTest(cb.from, to, cb);
  return true;
}

RaycastHit HitOf(const RayCollector::Hit& h, glm::vec3 origin, glm::vec3 d, float reach) {
  RaycastHit hit;
  hit.distance = h.fraction * reach;
  hit.point = origin + d * hit.distance;
  hit.normal = h.normal;
  hit.collider = h.collider;
  return hit;
}

bool CastNearest(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask, RaycastHit& out) {
  RayCollector cb;
  cb.all = false;
  glm::vec3 d;
  if (!Trace(origin, direction, maxDistance, layerMask, cb, d) || !cb.found) return false;
  out = HitOf(cb.nearest, origin, d, cb.reach);
  return true;
}

std::vector<RaycastHit> CastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask) {
  std::vector<RaycastHit> out;
  RayCollector cb;
  cb.all = true;
  glm::vec3 d;
  if (!Trace(origin, direction, maxDistance, layerMask, cb, d)) return out;
  out.reserve(cb.hits.size());
  for (auto& h : cb.hits) out.push_back(HitOf(h, origin, d, cb.reach));
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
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
  RaycastHit found;
  if (!CastNearest(origin, direction, maxDistance, layerMask, found)) return false;
  hit = found;
  return true;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask) {
  RaycastHit unused;
  return CastNearest(origin, direction, maxDistance, layerMask, unused);
}

std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, unsigned layerMask) {
  return CastAll(origin, direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, unsigned layerMask) {
  std::vector<Collider*> out;
  if (!(radius >= 0) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return out;
  PhysicsWorldImpl* w = WorldForQuery();
  if (!w) return out;
  AabbCollector cb;
  w->BringIn(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)));
  w->broadphase.aabbTest(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)), cb);
  bool triggers = S().hitTriggers;
  auto test = [&](ColliderState* s) {
    if (!s || !((layerMask >> s->layer) & 1u)) return;
    if (s->placedTrigger && !triggers) return;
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
