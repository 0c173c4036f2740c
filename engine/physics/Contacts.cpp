// Trigger and collision begin, stay and end, from Bullet's manifolds to the
// components involved.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/ContactListeners.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {

// Both lists are sorted: a pair only in `now` begins, one in both stays,
// one only in `was` ends; each is told in that one merged order.
template <class Pair, class Begin, class Stay, class End>
void WalkPhases(std::vector<Pair>& now, const std::vector<Pair>& was, Begin begin, Stay stay, End end) {
  std::size_t i = 0, j = 0;
  while (i < now.size() || j < was.size()) {
    if (j >= was.size() || (i < now.size() && now[i] < was[j])) {
      begin(now[i++]);
    } else if (i >= now.size() || was[j] < now[i]) {
      end(was[j++]);
    } else {
      stay(now[i]);
      ++i;
      ++j;
    }
  }
}

}  // namespace
namespace {

// Contacts closer than this count as touching for collision reports; Bullet
// keeps manifold points a little beyond touch so that resting contacts are
// stable.
constexpr float kTouchDistance = 0.01f;

ColliderState* ChildOf(BodyState* b, int index) {
  if (!b || b->children.empty()) return nullptr;
  if (index >= 0 && static_cast<std::size_t>(index) < b->children.size()) return b->children[static_cast<std::size_t>(index)];
  return b->children.size() == 1 ? b->children[0] : nullptr;
}

enum class Phase { Begin, Stay, End };

}  // namespace

// An object with hundreds of colliders inside a trigger zone gets an event
// per collider and step; walking all its components for each event made the
// step's cost grow with the square of their number. The walk is over the
// components that may answer, looked up once per structure change.
const std::vector<ObjectId>& PhysicsWorldImpl::Listeners(GameObject& o, ContactHook hook) {
  // Kept on the object: most parties are asked again next step, unchanged.
  const std::uint64_t version = Engine::Current().StructureVersion();
  GameObject::ContactListeners& cache = o.contactListenersMade();
  const auto h = static_cast<std::size_t>(hook - kTriggerBegin);
  std::vector<ObjectId>& ids = cache.ids[h];
  if (cache.version[h] != version) {
    cache.version[h] = version;
    ids.clear();
    const auto bit = static_cast<std::uint16_t>(1u << hook);
    const auto& comps = o.Components();
    for (std::size_t k = 1; k < comps.size(); ++k)  // 0 is the transform
      if (!(comps[k]->silentHooks_ & bit)) ids.push_back(comps[k]->Id());
  }
  return ids;
}

template <class F>
void PhysicsWorldImpl::CallContactHook(GameObject& o, ContactHook hook, F&& call) {
  const ObjectId oid = o.Id();
  const auto bit = static_cast<std::uint16_t>(1u << hook);
  // A copy: a hook may add or remove components, which rebuilds the list.
  // An object has a listener or two, so the copy lives on the stack; this
  // runs for every side of every touching pair, every step.
  const std::vector<ObjectId>& listed = Listeners(o, hook);
  std::array<ObjectId, 8> nearby;
  std::vector<ObjectId> spilled;
  const ObjectId* list = nearby.data();
  const std::size_t count = listed.size();
  if (count <= nearby.size()) {
    std::copy(listed.begin(), listed.end(), nearby.begin());
  } else {
    spilled = listed;
    list = spilled.data();
  }
  bool learned = false;
  for (std::size_t n = 0; n < count; ++n) {
    const ObjectId id = list[n];
    auto* c = static_cast<Component*>(Object::Lookup(id));
    if (!c || &c->gameObject() != &o) continue;
    if (c->WasStarted() && c->IsActiveAndEnabled() && !c->IsDestroyPending()) {
      const unsigned long long before = Component::EmptyHookCalls();
      call(*c);
      if (Component::EmptyHookCalls() != before) {
        c->silentHooks_ |= bit;
        learned = true;
        continue;  // nothing ran, nothing changed
      }
    }
    if (!Object::Lookup(oid) || !o.ActiveInHierarchy()) break;
  }
  if (learned && Object::Lookup(oid)) o.contactListenersMade().version[static_cast<std::size_t>(hook - kTriggerBegin)] = ~0ull;
}

namespace {
// A side of a contact that does nothing this step: asleep, or never moved by
// the simulation (static colliders, kinematic bodies).
bool Resting(const btCollisionObject& o) {
  return o.getActivationState() == ISLAND_SLEEPING || o.isStaticOrKinematicObject();
}
}  // namespace

// A pair whose every manifold lies between two things that do not move
// (asleep, static, a kinematic body at rest) was not worked on by this
// step's collision pass, so it is what it was last step: it is carried over
// as it was, without its points (a resting pair hears no stay, and an end
// carries none). A level's piles at rest cost a lookup each, not a walk
// over their points.
bool PhysicsWorldImpl::CopyFrozenPair(std::size_t first, const CollisionPair& key, std::size_t& before) {
  for (std::size_t k = first; k < manifolds.size() && manifolds[k].a == key.a && manifolds[k].b == key.b; ++k) {
    const btPersistentManifold* m = manifolds[k].manifold;
    if (m->getBody0()->isActive() || m->getBody1()->isActive()) return false;
  }
  while (before < previousCollisions.size() && previousCollisions[before] < key) ++before;
  if (before >= previousCollisions.size()) return false;
  const CollisionPair& was = previousCollisions[before];
  if (was.a != key.a || was.b != key.b || !was.resting) return false;
  CollisionPair cp = was;
  cp.firstContact = static_cast<std::uint32_t>(contacts.size());
  cp.contactCount = 0;
  const ManifoldRef& m = manifolds[first];
  auto* eA = static_cast<Entry*>((m.swapped ? m.manifold->getBody1() : m.manifold->getBody0())->getUserPointer());
  auto* eB = static_cast<Entry*>((m.swapped ? m.manifold->getBody0() : m.manifold->getBody1())->getUserPointer());
  if (eA->body) cp.velA = eA->body->stepVelocity;
  if (eB->body) cp.velB = eB->body->stepVelocity;
  collisions.push_back(cp);
  return true;
}

void PhysicsWorldImpl::Deliver() {
  triggers.clear();
  collisions.clear();
  contacts.clear();
  manifolds.clear();

  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    if (e0->trigger || e1->trigger) {
      int best = -1;
      float bestDistance = 0;
      for (int p = 0; p < np; ++p) {
        float d = m->getContactPoint(p).getDistance();
        if (d < bestDistance) {
          bestDistance = d;
          best = p;
        }
      }
      if (best >= 0) {
        const btManifoldPoint& pt = m->getContactPoint(best);
        ColliderState* c0 = e0->collider ? e0->collider : ChildOf(e0->body, pt.m_index0);
        ColliderState* c1 = e1->collider ? e1->collider : ChildOf(e1->body, pt.m_index1);
        if (c0 && c1) {
          std::uint64_t k0 = c0->key, k1 = c1->key;
          if (k0 > k1) {
            std::swap(k0, k1);
            std::swap(c0, c1);
          }
          triggers.push_back({k0, k1, c0->id, c1->id});
        }
      }
      // The next collision pass clears these points before finding the
      // overlap afresh (NearCallback), so an exit shows at once rather than
      // when the points age out.
      continue;
    }
    bool touching = false;
    for (int p = 0; p < np && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touching) continue;
    std::uint64_t k0 = e0->body ? e0->body->key : e0->collider->key;
    std::uint64_t k1 = e1->body ? e1->body->key : e1->collider->key;
    manifolds.push_back({std::min(k0, k1), std::max(k0, k1), m, k0 > k1});
  }

  std::sort(triggers.begin(), triggers.end());
  triggers.erase(std::unique(triggers.begin(), triggers.end(),
                             [](const TriggerPair& x, const TriggerPair& y) { return x.a == y.a && x.b == y.b; }),
                 triggers.end());

  std::sort(manifolds.begin(), manifolds.end());
  std::size_t before = 0;  // in previousCollisions, sorted the same way
  for (std::size_t i = 0; i < manifolds.size();) {
    std::size_t j = i;
    CollisionPair cp{};
    cp.a = manifolds[i].a;
    cp.b = manifolds[i].b;
    cp.firstContact = static_cast<std::uint32_t>(contacts.size());
    if (CopyFrozenPair(i, cp, before)) {
      while (i < manifolds.size() && manifolds[i].a == cp.a && manifolds[i].b == cp.b) ++i;
      continue;
    }
    bool first = true;
    cp.resting = true;
    for (; j < manifolds.size() && manifolds[j].a == cp.a && manifolds[j].b == cp.b; ++j) {
      btPersistentManifold* m = manifolds[j].manifold;
      cp.resting = cp.resting && Resting(*m->getBody0()) && Resting(*m->getBody1());
      bool swapped = manifolds[j].swapped;
      auto* eA = static_cast<Entry*>((swapped ? m->getBody1() : m->getBody0())->getUserPointer());
      auto* eB = static_cast<Entry*>((swapped ? m->getBody0() : m->getBody1())->getUserPointer());
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.getDistance() > kTouchDistance) continue;
        int iA = swapped ? pt.m_index1 : pt.m_index0;
        int iB = swapped ? pt.m_index0 : pt.m_index1;
        ColliderState* cA = eA->collider ? eA->collider : ChildOf(eA->body, iA);
        ColliderState* cB = eB->collider ? eB->collider : ChildOf(eB->body, iB);
        if (!cA || !cB) continue;
        if (first) {
          first = false;
          cp.colliderA = cA->id;
          cp.colliderB = cB->id;
          if (eA->body) {
            cp.bodyA = eA->body->id;
            cp.velA = eA->body->stepVelocity;
          }
          if (eB->body) {
            cp.bodyB = eB->body->id;
            cp.velB = eB->body->stepVelocity;
          }
        }
        // Written in place: a point built on the stack and copied over
        // stalled on the copy's wide load of what narrow stores had just
        // written, for every touching point of every step.
        RawContact& rc = contacts.emplace_back();
        rc.pointOnA = ToGlm(swapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
        rc.pointOnB = ToGlm(swapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
        rc.normalOnB = ToGlm(pt.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
        rc.distance = pt.getDistance();
        rc.colliderA = cA->id;
        rc.colliderB = cB->id;
      }
    }
    cp.contactCount = static_cast<std::uint32_t>(contacts.size()) - cp.firstContact;
    if (!first) collisions.push_back(cp);
    i = j;
  }

  DeliverTriggers();
  DeliverCollisions();
  previousTriggers.swap(triggers);
  previousCollisions.swap(collisions);
  previousContacts.swap(contacts);
}

void PhysicsWorldImpl::SendTrigger(int phase, Collider& self, Collider& other) {
  Rigidbody* body = self.attachedRigidbody();
  GameObject* own = &self.gameObject();
  GameObject* bodyObject = body && &body->gameObject() != own ? &body->gameObject() : nullptr;
  ObjectId otherId = other.Id();
  const ContactHook which = static_cast<Phase>(phase) == Phase::Begin  ? kTriggerBegin
                            : static_cast<Phase>(phase) == Phase::Stay ? kTriggerStay
                                                                       : kTriggerEnd;
  auto hook = [&](Component& c) {
    if (!Object::Lookup(otherId)) return;
    switch (static_cast<Phase>(phase)) {
      case Phase::Begin: c.OnTriggerBegin(other); break;
      case Phase::Stay: c.OnTriggerStay(other); break;
      case Phase::End: c.OnTriggerEnd(other); break;
    }
  };
  ObjectId bodyObjectId = bodyObject ? bodyObject->Id() : ObjectId{};
  if (own->ActiveInHierarchy()) CallContactHook(*own, which, hook);
  if (bodyObject && Object::Lookup(bodyObjectId) && bodyObject->ActiveInHierarchy())
    CallContactHook(*bodyObject, which, hook);
}

bool PhysicsWorldImpl::DeliverTrigger(int phase, const TriggerPair& p) {
  auto* a = static_cast<Collider*>(Object::Lookup(p.ca));
  auto* b = static_cast<Collider*>(Object::Lookup(p.cb));
  if (!a || !b) return false;
  bool end = phase == static_cast<int>(Phase::End);
  // Begin and stay need both still in the world; an end goes to whichever
  // side is still there.
  auto live = [](Collider* c) { return c->state_ != nullptr; };
  if (!end && (!live(a) || !live(b))) return false;
  if (live(a)) SendTrigger(phase, *a, *b);
  a = static_cast<Collider*>(Object::Lookup(p.ca));
  b = static_cast<Collider*>(Object::Lookup(p.cb));
  if (!a || !b) return true;
  if (!end && (!live(a) || !live(b))) return true;
  if (live(b)) SendTrigger(phase, *b, *a);
  return true;
}

void PhysicsWorldImpl::DeliverTriggers() {
  WalkPhases(
      triggers, previousTriggers,
      [&](TriggerPair& p) { p.dropped = !DeliverTrigger(static_cast<int>(Phase::Begin), p); },
      [&](TriggerPair& p) { DeliverTrigger(static_cast<int>(Phase::Stay), p); },
      [&](const TriggerPair& p) { DeliverTrigger(static_cast<int>(Phase::End), p); });
  std::erase_if(triggers, [](const TriggerPair& p) { return p.dropped; });
}

bool PhysicsWorldImpl::SendCollision(int phase, const CollisionPair& p, const std::vector<RawContact>& pool, bool sideA) {
  ObjectId selfCollider = sideA ? p.colliderA : p.colliderB;
  ObjectId selfBody = sideA ? p.bodyA : p.bodyB;
  ObjectId otherCollider = sideA ? p.colliderB : p.colliderA;
  ObjectId otherBody = sideA ? p.bodyB : p.bodyA;
  auto* sc = static_cast<Collider*>(Object::Lookup(selfCollider));
  auto* sb = static_cast<Rigidbody*>(Object::Lookup(selfBody));
  auto* oc = static_cast<Collider*>(Object::Lookup(otherCollider));
  auto* ob = static_cast<Rigidbody*>(Object::Lookup(otherBody));
  bool end = phase == static_cast<int>(Phase::End);
  // The receiving party must still be in the world; so must the other one,
  // except for the end of the contact.
  bool selfLive = selfBody.index ? (sb && sb->state_) : (sc && sc->state_);
  bool otherLive = otherBody.index ? (ob && ob->state_) : (oc && oc->state_);
  if (!selfLive || (!end && !otherLive)) return false;
  // A party destroyed since the last step is no longer there to name, but
  // the survivor still hears that the contact ended (with nothing to name).
  if (!oc && !ob && !end) return false;
  GameObject* receiver = sb ? &sb->gameObject() : sc ? &sc->gameObject() : nullptr;
  if (!receiver || !receiver->ActiveInHierarchy()) return false;
  const ContactHook which = static_cast<Phase>(phase) == Phase::Begin  ? kCollisionBegin
                            : static_cast<Phase>(phase) == Phase::Stay ? kCollisionStay
                                                                       : kCollisionEnd;
  // Most parties (the road, a crate) have nobody listening: the contact
  // is theirs all the same, but its points are not copied out for no one.
  if (Listeners(*receiver, which).empty()) return true;

  Collision& c = scratch;
  c.collider = oc;
  c.rigidbody = ob;
  c.gameObject = ob ? &ob->gameObject() : oc ? &oc->gameObject() : nullptr;
  glm::vec3 vSelf = sideA ? p.velA : p.velB;
  glm::vec3 vOther = sideA ? p.velB : p.velA;
  c.relativeVelocity = vOther - vSelf;
  c.contacts.clear();
  if (!end) {
    for (std::uint32_t k = 0; k < p.contactCount; ++k) {
      const RawContact& rc = pool[p.firstContact + k];
      ContactPoint cp;
      cp.point = sideA ? rc.pointOnB : rc.pointOnA;
      cp.normal = sideA ? rc.normalOnB : -rc.normalOnB;
      cp.separation = rc.distance;
      cp.thisCollider = static_cast<Collider*>(Object::Lookup(sideA ? rc.colliderA : rc.colliderB));
      cp.otherCollider = static_cast<Collider*>(Object::Lookup(sideA ? rc.colliderB : rc.colliderA));
      c.contacts.push_back(cp);
    }
  }
  ObjectId ocId = otherCollider, obId = otherBody;
  CallContactHook(*receiver, which, [&](Component& comp) {
    // The other party may have been destroyed by an earlier listener.
    if (oc && !Object::Lookup(ocId)) c.collider = nullptr;
    if (ob && !Object::Lookup(obId)) c.rigidbody = nullptr;
    switch (static_cast<Phase>(phase)) {
      case Phase::Begin: comp.OnCollisionBegin(c); break;
      case Phase::Stay: comp.OnCollisionStay(c); break;
      case Phase::End: comp.OnCollisionEnd(c); break;
    }
  });
  return true;
}

void PhysicsWorldImpl::DeliverCollisions() {
  auto both = [&](int phase, const CollisionPair& p, const std::vector<RawContact>& pool) {
    const bool a = SendCollision(phase, p, pool, true);
    const bool b = SendCollision(phase, p, pool, false);
    return a || b;
  };
  WalkPhases(
      collisions, previousCollisions,
      [&](CollisionPair& p) { p.dropped = !both(static_cast<int>(Phase::Begin), p, contacts); },
      [&](CollisionPair& p) {
        // Resting piles (crates at rest on the road, sleeping bricks) would
        // otherwise be told every step that nothing happened.
        if (!p.resting) both(static_cast<int>(Phase::Stay), p, contacts);
      },
      [&](const CollisionPair& p) { both(static_cast<int>(Phase::End), p, previousContacts); });
  std::erase_if(collisions, [](const CollisionPair& p) { return p.dropped; });
}

}  // namespace engine
