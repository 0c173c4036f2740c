#pragma once
// Inside of the physics world: the Bullet objects behind bodies and
// colliders. Included by the physics sources only; nothing outside
// engine/physics sees Bullet.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TransformFeed.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Geometry.h"

namespace engine {

struct BodyState;
struct ColliderState;

// What the broadphase filter, the queries and the contact walk know about
// one Bullet collision object (its user pointer).
struct Entry {
  BodyState* body = nullptr;          // the body's compound, or the body a trigger rides on
  ColliderState* collider = nullptr;  // the collider owning a static or trigger object
  bool trigger = false;
  bool dynamic = false;    // simulated body (not kinematic)
  unsigned layers = 0;     // one bit per layer of its colliders
  unsigned collidesWith = 0;
  // Placed or moved since the last collision pass. A pair of two things that
  // are neither simulated nor moved (a trigger and the still bricks of a
  // wall) keeps the contacts it had instead of being worked out again.
  bool moved = true;
};

struct ColliderState {
  Collider* collider = nullptr;
  ObjectId id;
  std::uint64_t key = 0;  // KeyOf the collider
  std::size_t index = 0;  // in the world's list
  std::unique_ptr<btCollisionShape> shape;
  ShapeDims dims;
  BodyState* body = nullptr;  // compound child or riding trigger
  int childIndex = -1;        // in the body's compound
  std::unique_ptr<btCollisionObject> object;  // static or trigger colliders
  Entry entry;
  int layer = 0;
  bool placedTrigger = false;
  bool dirty = true;      // attachment or shape to be worked out at the next sync
  bool queued = false;    // in the dirty list
  // Pose of the shape last handed to Bullet: world pose for own objects,
  // body-relative pose for compound children.
  glm::vec3 pose{1e30f};
  glm::quat rot{1, 0, 0, 0};
  glm::vec3 scale{1e30f};
  bool poseQueued = false;     // in the list of poses to sync
  std::size_t ownIndex = 0;    // in the world's ownObjects, for syncing in its order
  // Its own object is out of Bullet: a still piece whose cell is far from
  // everything that moves, or a trigger riding a body held out of reach.
  bool parked = false;
  std::int64_t cell = 0;  // the cell of still pieces it belongs to (inCell)
  bool inCell = false;
  std::size_t cellSlot = 0;  // in the cell's members
};

// Still pieces (static colliders and triggers of their own, no wider than
// a cell) by the cell of the ground plane their box's centre lies in.
struct StillCell {
  std::int64_t key = 0;
  std::vector<ColliderState*> members;
  std::vector<BodyState*> held;  // bodies held out of reach here
  bool parked = false;
  std::size_t inSlot = 0;       // in the world's cellsIn, while not parked
  std::uint64_t wantedPass = 0;  // the last pass that found something near
};

struct BodyState {
  Rigidbody* rb = nullptr;
  ObjectId id;
  std::uint64_t key = 0;  // KeyOf the body
  bool quickRest = false;  // a prop made at rest: the first time in the world it may sleep soon
  std::size_t index = 0;
  std::unique_ptr<btCompoundShape> compound;
  bool direct = false;  // the body collides through its only child's shape, not the compound
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> children;  // in compound order
  std::vector<ColliderState*> riders;    // triggers attached to this body
  Entry entry;
  bool inWorld = false;
  std::size_t presentSlot = 0;  // in the world's present list, while in the simulation
  bool held = false;         // out of the simulation, out of every anchor's reach
  bool heldInCell = false;   // held in a cell (else among the wide ones)
  std::int64_t heldCell = 0;
  std::size_t heldSlot = 0;  // in the cell's held list, or in wideHeld
  bool heldAsleep = false;   // it was asleep when it left
  float heldStill = 0;       // seconds Bullet had counted it still when it left
  std::uint64_t heldAtStep = 0;
  btVector3 heldMin{0, 0, 0}, heldMax{0, 0, 0};  // its box when it left
  bool rebuild = true;  // compound, mass or flags to be rebuilt at the next sync
  glm::vec3 com{0.0f};  // centre of mass in use, body-local
  // The transform's pose as last written by the world; a different pose
  // means code moved the object (a teleport).
  glm::vec3 writtenPos{1e30f};
  glm::quat writtenRot{1, 0, 0, 0};
  std::uint64_t writtenStamp = 0;  // the transform's chain stamp right after the world wrote it
  bool hasMovePos = false, hasMoveRot = false;
  bool movedToTarget = false;  // kinematic, sent by MovePosition/MoveRotation this step
  glm::vec3 movePos{0.0f};
  glm::quat moveRot{1, 0, 0, 0};
  // Interpolation for drawing: the world poses before and after the last
  // step, and the in-between pose shown on the transform until the next.
  glm::vec3 prevPos{0.0f}, curPos{0.0f};
  glm::quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool posesKnown = false;
  bool showingBlend = false;
  glm::vec3 shownPos{0.0f};
  glm::quat shownRot{1, 0, 0, 0};
  bool poseQueued = false;       // in the list of poses to sync
  bool restWatched = false;      // kinematic: in the list of bodies on their way to sleep
  std::uint64_t movedAtSync = 0;  // the pose sync that last moved it
  int stillSyncs = 0;            // kinematic: pose syncs in a row that found it where it was
  glm::vec3 stepVelocity{0.0f};  // velocity when the step began (for impacts)
  float ccdRadius = 0;           // > 0: swept against the world after each step
  btVector3 stepFrom{0, 0, 0};   // centre of mass when the step began
};

// Key of one party in a pair, a collider or a body. Pairs are ordered by the parties' creation order, so contacts arrive in the
// same order in every run (slot numbers depend on what was freed before).
inline std::uint64_t KeyOf(const engine::Object& o) { return o.Serial(); }

struct TriggerPair {
  std::uint64_t a, b;  // collider keys, a < b
  ObjectId ca, cb;
  bool dropped = false;  // its begin reached nobody: it never started
  friend bool operator<(const TriggerPair& x, const TriggerPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};

struct CollisionPair {
  std::uint64_t a, b;   // party keys, a < b
  ObjectId colliderA, colliderB;  // first touching colliders of each party
  ObjectId bodyA, bodyB;          // absent for static colliders
  glm::vec3 velA{0.0f}, velB{0.0f};
  std::uint32_t firstContact = 0, contactCount = 0;
  bool dropped = false;
  // Every body in it is asleep (or never moves): the pair stays, but hears
  // nothing each step until something wakes it.
  bool resting = false;
  friend bool operator<(const CollisionPair& x, const CollisionPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};

struct RawContact {
  glm::vec3 pointOnA, pointOnB, normalOnB;
  float distance;
  ObjectId colliderA, colliderB;
};

class LayerFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorldImpl {
  // State first: it must outlive the Bullet world, whose destructor walks
  // the objects still in it.
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<ColliderState*> ownObjects;  // static and trigger colliders with their own object
  std::vector<ColliderState*> dirty;
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // shapes a compound may still point at
  bool bodiesDirty = false;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;

  unsigned settingsVersion = ~0u;
  bool aabbsStale = false;  // bodies moved since Bullet last boxed them (queries refresh)
  std::vector<BodyState*> reboxed;  // the bodies a step moved, to be boxed again before a query

  std::vector<TriggerPair> triggers, previousTriggers;
  std::vector<CollisionPair> collisions, previousCollisions;
  std::vector<RawContact> contacts, previousContacts;
  struct ManifoldRef {
    std::uint64_t a, b;
    btPersistentManifold* manifold;
    bool swapped;
    friend bool operator<(const ManifoldRef& x, const ManifoldRef& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
  };
  std::vector<ManifoldRef> manifolds;
  std::vector<std::pair<int, BodyState*>> writeOrder;  // dynamic bodies by depth
  std::vector<std::pair<int, BodyState*>> blendOrder;  // the same, marked for one blend
  // Bodies joined, left, entered or left the simulation: writeOrder is
  // worked out again (and when a transform changed parents).
  std::uint64_t bodiesVersion = 0, orderVersion = ~0ull, orderHierarchy = ~0ull;
  Collision scratch;

  // Contact hooks, by the bit they take in Component::silentHooks_.
  enum ContactHook { kTriggerBegin = 3, kTriggerStay, kTriggerEnd, kCollisionBegin, kCollisionStay, kCollisionEnd };
  // Per receiving object and hook, its components that may do something in
  // it; forgotten when the engine's structure changes or one of them turns
  // out to leave the hook empty.
  const std::vector<ObjectId>& Listeners(GameObject& o, ContactHook hook);
  template <class F>
  void CallContactHook(GameObject& o, ContactHook hook, F&& call);

  PhysicsWorldImpl();
  ~PhysicsWorldImpl();

  // Registration, from the components' enable and disable hooks.
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void MarkDirty(ColliderState& s);
  void MarkSubtreeDirty(GameObject& root);

  void Sync();
  void Step(float dt);
  void PrepareStep(float dt);  // drag, spin limit, move targets: once per step
  void AfterStep();
  void SweepContinuous(BodyState& b);
  void Deliver();
  bool CopyFrozenPair(std::size_t first, const CollisionPair& key, std::size_t& before);
  void DeliverTriggers();
  bool DeliverTrigger(int phase, const TriggerPair& p);
  void SendTrigger(int phase, Collider& self, Collider& other);
  void DeliverCollisions();
  bool SendCollision(int phase, const CollisionPair& p, const std::vector<RawContact>& pool, bool sideA);
  void SyncForQuery();
  std::uint64_t syncedEdits = ~0ull;  // Transform::PhysicsEdits() when the world was last in sync

  // helpers
  void ResolveCollider(ColliderState& s);
  void Detach(ColliderState& s);
  void RebuildBody(BodyState& b);
  void RemoveFromWorld(BodyState& b);
  void ForgetHistoryIfEmpty();
  void AddToWorld(BodyState& b);
  // Driven bodies never sleep; resting props may (see Rigidbody::sleepWhenResting).
  void ApplySleepPolicy(BodyState& b);
  // Poses go to Bullet only for what moved: the transforms the feed reports,
  // and what the world itself asks for (new shapes, rebuilt bodies, move
  // targets), in the order of ownObjects and bodies.
  TransformFeed feed;
  // What this world mirrors on each transform it watches, so a moved
  // transform is matched to its states without a look at every component.
  struct Mirrored {
    std::vector<ColliderState*> colliders;
    std::vector<BodyState*> bodies;
  };
  std::unordered_map<const Transform*, Mirrored> mirrored;
  std::vector<ColliderState*> poseOwn, poseOwnTaken;
  std::vector<BodyState*> poseBodies, poseBodiesTaken;
  std::vector<BodyState*> restWatch;  // kinematic bodies counting still syncs
  bool ownOrderStale = true;
  std::uint64_t syncCount = 0;
  void NotePose(ColliderState& s);
  void NotePose(BodyState& b);
  void NoteMoved(Transform& t);
  static bool AsWritten(const BodyState& b, const Transform& t);
  void Forget(ColliderState& s);
  void Forget(BodyState& b);
  void UnwatchIfUnused(Transform& t);
  void SyncPoses();
  // Activation along the track (Reach.cpp).
  float reach = 0;
  std::vector<ObjectId> anchors;
  std::vector<glm::vec3> anchorPoints;
  std::uint64_t reachRound = 0;
  bool holding = false;  // some body may be held
  std::uint64_t steps = 0;
  float lastDt = 0;
  void ApplyReach();
  // Still pieces out of Bullet while far from every anchor and every body
  // in the simulation (Cells.cpp).
  std::unordered_map<std::int64_t, StillCell> cells;
  std::vector<StillCell*> cellsIn;   // the cells not parked
  std::vector<std::int64_t> anchorCells;  // where the anchors were at the last pass
  std::vector<BodyState*> present;   // bodies in the simulation
  std::vector<BodyState*> wideHeld;  // held bodies wider than a cell
  std::vector<BodyState*> reachLooks;  // this step's bodies to look at
  // The bodies in the simulation in the order of the world's list.
  std::vector<BodyState*> presentInOrder;
  std::uint64_t presentVersion = ~0ull;
  const std::vector<BodyState*>& PresentInOrder();
  std::uint64_t cellPass = 0;
  float cellReach = 0;  // the reach at the last pass
  int cellAround = 0;   // cells round each anchor's let in at the last pass
  bool cellsDirty = false;  // a piece turned up where no cell was: look again
  std::vector<std::int64_t> cellScratchKeys;
  std::vector<StillCell*> cellScratch, cellScratchFar;
  bool JoinCell(ColliderState& s);  // whether its cell is parked
  void LeaveCell(ColliderState& s);
  StillCell& CellAt(std::int64_t key);
  void DropIfEmpty(StillCell& c);
  void JoinCell(BodyState& b);  // held: kept where its box is
  void LeaveCell(BodyState& b);
  void MoveCell(ColliderState& s);
  void Park(ColliderState& s);
  void Unpark(ColliderState& s);
  void ParkCell(StillCell& c);
  void UnparkCell(StillCell& c);
  void ParkFarCells();
  void UnparkAllCells();
  // Parked pieces that a box, or a segment, may touch come back first.
  void BringIn(const btVector3& lo, const btVector3& hi);
  void BringInAlong(const btVector3& from, const btVector3& to);
  void BringInAround(BodyState& b);  // a body placed or moved by code
  void SetRidersParked(BodyState& b, bool parked);
  void Hold(BodyState& b);
  void Release(BodyState& b);
  void SyncOwnPose(ColliderState& s);
  void SyncBodyPose(BodyState& b);
  // Drawing between steps: each dynamic body's transform shows the pose
  // `blend` of the way from its pose before the last step to the one after
  // it; ShowSimulated puts the simulated poses back before the next step.
  bool interpolate = false;
  void ShowBetweenSteps(float blend);
  void ShowSimulated();
  void DynamicBodiesByDepth();
  void ApplySettings();
  void RefreshEntry(BodyState& b);
  void RefreshEntry(ColliderState& s);
  void Bury(std::unique_ptr<btCollisionShape> shape);
};

// How every object joins Bullet's broadphase (our filter does the rest).
constexpr short kObjectGroup = btBroadphaseProxy::DefaultFilter;
constexpr short kObjectMask = btBroadphaseProxy::AllFilter;

// Conversions.
inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Seconds a resting prop stands still before it sleeps, and what is left of
// them for one made at rest. Bullet's own two seconds kept a level's knocked
// crates simulated at rest for longer than most of them had moved: four in
// five awake crates per step were below the sleep thresholds, waiting.
constexpr float kStillBeforeSleep = 0.75f;
constexpr float kFreshStillBeforeSleep = 0.5f;

// Pose syncs a kinematic body must find it unmoved before it is put to sleep.
constexpr int kKinematicRestSyncs = 25;

// Spin above `max` (rad/s) scaled down to it.
inline glm::vec3 ClampSpin(glm::vec3 w, float max) {
  float len2 = glm::dot(w, w);
  if (len2 > max * max && len2 > 0) w *= max / std::sqrt(len2);
  return w;
}

// The Bullet pose of a body (its centre of mass) for an object pose.
inline btTransform BodyPose(glm::vec3 p, glm::quat r, glm::vec3 com) { return btTransform(ToBt(r), ToBt(p + r * com)); }

// The shape's pose for an object pose.
inline btTransform ShapePose(const Collider& c, glm::vec3 p, glm::quat r, glm::vec3 scale) {
  return btTransform(ToBt(r), ToBt(p + r * ScaledCenterOf(c, scale)));
}

// Layer matrix and other settings (Physics.cpp).
namespace physics_settings {
unsigned CollisionMask(int layer);  // layers that `layer` touches
unsigned Version();
glm::vec3 Gravity();
bool QueriesHitTriggers();
}  // namespace physics_settings

}  // namespace engine
