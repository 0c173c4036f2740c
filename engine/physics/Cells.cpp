// Still pieces far from everything that moves wait out of Bullet: a long
// level's kerbs, coins and scenery would otherwise cost Bullet's walks over
// every object (boxing, islands, its tree) each step wherever the racers
// are. Pieces are grouped by a grid over the ground plane; a cell comes back
// when an anchor (a racer) comes within reach and a margin, when a body in
// the simulation comes near it, or before a query that may touch it.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

constexpr float kCell = 32.0f;  // metres; a piece wider than this is never parked
// Beyond the reach: what an anchor and the bodies it brings in travel in the
// steps before the next look.
constexpr float kMargin = 20.0f;
// Around a body in the simulation: a few steps' travel, whatever its speed.
constexpr float kBodyMargin = kCell;
// A box spanning more cells than this is matched against the cells there are.
constexpr long kCellsWalked = 64;
constexpr float kFarthest = 1e6f * kCell;  // cells past this are the last one

std::int32_t Index(float v) {
  return static_cast<std::int32_t>(std::floor(std::clamp(v, -kFarthest, kFarthest) / kCell));
}
std::int64_t Key(std::int32_t x, std::int32_t z) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                                   static_cast<std::uint32_t>(z));
}
std::int32_t KeyX(std::int64_t k) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(k) >> 32); }
std::int32_t KeyZ(std::int64_t k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k)); }

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// The ground rectangle a cell's pieces may cover: the cell and half a cell
// around it, since a piece belongs where its centre is.
void CellRect(std::int64_t key, float& x0, float& z0, float& x1, float& z1) {
  x0 = (static_cast<float>(KeyX(key)) - 0.5f) * kCell;
  z0 = (static_cast<float>(KeyZ(key)) - 0.5f) * kCell;
  x1 = x0 + 2 * kCell;
  z1 = z0 + 2 * kCell;
}

bool SegmentMeetsRect(const btVector3& a, const btVector3& b, float x0, float z0, float x1, float z1) {
  return SegmentMeetsBox<2>({a.x(), a.z()}, {b.x() - a.x(), b.z() - a.z()}, {x0, z0}, {x1, z1}, 1e-12f);
}

}  // namespace

void PhysicsWorldImpl::Park(ColliderState& s) {
  if (s.parked || !s.object) return;
  world.removeCollisionObject(s.object.get());
  s.parked = true;
}

void PhysicsWorldImpl::Unpark(ColliderState& s) {
  if (!s.parked || !s.object) return;
  s.parked = false;
  world.addCollisionObject(s.object.get(), kObjectGroup, kObjectMask);
  s.object->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.entry.moved = true;
}

void PhysicsWorldImpl::SetRidersParked(BodyState& b, bool parked) {
  for (ColliderState* r : b.riders) parked ? Park(*r) : Unpark(*r);
}

StillCell& PhysicsWorldImpl::CellAt(std::int64_t key) {
  auto [it, fresh] = cells.try_emplace(key);
  StillCell& cell = it->second;
  if (fresh) {
    cell.key = key;
    cell.inSlot = cellsIn.size();
    cellsIn.push_back(&cell);
  }
  return cell;
}

void PhysicsWorldImpl::DropIfEmpty(StillCell& cell) {
  if (!cell.members.empty() || !cell.held.empty()) return;
  if (!cell.parked) {
    if (cell.inSlot + 1 != cellsIn.size()) {
      cellsIn[cell.inSlot] = cellsIn.back();
      cellsIn[cell.inSlot]->inSlot = cell.inSlot;
    }
    cellsIn.pop_back();
  }
  const std::int64_t key = cell.key;
  cells.erase(key);
}

bool PhysicsWorldImpl::JoinCell(ColliderState& s) {
  btVector3 lo, hi;
  s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo, hi);
  if (!Finite(lo) || !Finite(hi) || hi.x() - lo.x() > kCell || hi.z() - lo.z() > kCell) return false;
  const btVector3 c = (lo + hi) * 0.5f;
  const std::int64_t key = Key(Index(c.x()), Index(c.z()));
  const std::size_t before = cells.size();
  StillCell& cell = CellAt(key);
  // A piece turned up where no cell was: whether it is far is looked at.
  if (cells.size() != before) cellsDirty = true;
  s.inCell = true;
  s.cell = key;
  s.cellSlot = cell.members.size();
  cell.members.push_back(&s);
  return cell.parked;
}

void PhysicsWorldImpl::LeaveCell(ColliderState& s) {
  if (!s.inCell) return;
  s.inCell = false;
  auto it = cells.find(s.cell);
  if (it == cells.end()) return;
  StillCell& cell = it->second;
  if (s.cellSlot + 1 != cell.members.size()) {
    cell.members[s.cellSlot] = cell.members.back();
    cell.members[s.cellSlot]->cellSlot = s.cellSlot;
  }
  cell.members.pop_back();
  DropIfEmpty(cell);
}

void PhysicsWorldImpl::JoinCell(BodyState& b) {
  const btVector3 lo = b.heldMin, hi = b.heldMax;
  if (!Finite(lo) || !Finite(hi) || hi.x() - lo.x() > kCell || hi.z() - lo.z() > kCell) {
    b.heldInCell = false;
    b.heldSlot = wideHeld.size();
    wideHeld.push_back(&b);
    return;
  }
  const btVector3 c = (lo + hi) * 0.5f;
  StillCell& cell = CellAt(Key(Index(c.x()), Index(c.z())));
  b.heldInCell = true;
  b.heldCell = cell.key;
  b.heldSlot = cell.held.size();
  cell.held.push_back(&b);
}

void PhysicsWorldImpl::LeaveCell(BodyState& b) {
  std::vector<BodyState*>* list = &wideHeld;
  StillCell* cell = nullptr;
  if (b.heldInCell) {
    auto it = cells.find(b.heldCell);
    if (it == cells.end()) return;
    cell = &it->second;
    list = &cell->held;
  }
  if (b.heldSlot + 1 != list->size()) {
    (*list)[b.heldSlot] = list->back();
    (*list)[b.heldSlot]->heldSlot = b.heldSlot;
  }
  list->pop_back();
  if (cell) DropIfEmpty(*cell);
}

void PhysicsWorldImpl::MoveCell(ColliderState& s) {
  // Moved by code: it may now belong to another cell, or to none.
  if (s.body) return;
  btVector3 lo, hi;
  s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo, hi);
  const btVector3 c = (lo + hi) * 0.5f;
  const bool fits = Finite(lo) && Finite(hi) && hi.x() - lo.x() <= kCell && hi.z() - lo.z() <= kCell;
  if (fits && s.inCell && Key(Index(c.x()), Index(c.z())) == s.cell) return;
  if (!fits && !s.inCell) return;
  LeaveCell(s);
  const bool parked = fits && JoinCell(s);
  if (parked) Park(s);
  else Unpark(s);
}

void PhysicsWorldImpl::ParkCell(StillCell& c) {
  if (c.parked) return;
  for (ColliderState* s : c.members) Park(*s);
  c.parked = true;
  if (c.inSlot + 1 != cellsIn.size()) {
    cellsIn[c.inSlot] = cellsIn.back();
    cellsIn[c.inSlot]->inSlot = c.inSlot;
  }
  cellsIn.pop_back();
}

void PhysicsWorldImpl::UnparkCell(StillCell& c) {
  if (!c.parked) return;
  c.parked = false;
  c.inSlot = cellsIn.size();
  cellsIn.push_back(&c);
  for (ColliderState* s : c.members) Unpark(*s);
}

void PhysicsWorldImpl::UnparkAllCells() {
  if (cellsIn.size() == cells.size()) return;
  std::vector<StillCell*> parked;
  for (auto& [key, c] : cells)
    if (c.parked) parked.push_back(&c);
  // In an order of their own, not the map's, which depends on the past.
  std::sort(parked.begin(), parked.end(), [](const StillCell* a, const StillCell* b) { return a->key < b->key; });
  for (StillCell* c : parked) UnparkCell(*c);
}

void PhysicsWorldImpl::ParkFarCells() {
  if (reach <= 0 || anchorPoints.empty()) {
    UnparkAllCells();
    anchorCells.clear();
    return;
  }
  // Looked at again only when an anchor entered another cell, or a piece or
  // a body turned up somewhere.
  std::vector<std::int64_t>& now = cellScratchKeys;
  now.clear();
  for (glm::vec3 a : anchorPoints) now.push_back(Key(Index(a.x), Index(a.z)));
  if (now == anchorCells && !cellsDirty && reach == cellReach) return;
  anchorCells.swap(now);
  cellsDirty = false;
  cellReach = reach;
  ++cellPass;

  std::vector<StillCell*>& wanted = cellScratch;
  wanted.clear();
  auto mark = [&](std::int64_t key) {
    auto it = cells.find(key);
    if (it == cells.end() || it->second.wantedPass == cellPass) return;
    it->second.wantedPass = cellPass;
    wanted.push_back(&it->second);
  };
  // Every point within `around` cells of an anchor's cell lies at least
  // that many cells from it; a piece reaches half a cell out of its own.
  const int around = static_cast<int>(std::ceil((reach + kMargin + 0.5f * kCell) / kCell));
  cellAround = around;
  for (std::int64_t a : anchorCells)
    for (int dx = -around; dx <= around; ++dx)
      for (int dz = -around; dz <= around; ++dz) mark(Key(KeyX(a) + dx, KeyZ(a) + dz));
  // Bodies in the simulation, anchors' or not yet held, keep what they
  // stand on.
  for (BodyState* b : present) {
    btVector3 lo, hi;
    b->body->getAabb(lo, hi);
    const btVector3 pad(kBodyMargin + 0.5f * kCell, 0, kBodyMargin + 0.5f * kCell);
    lo -= pad;
    hi += pad;
    const std::int32_t x0 = Index(lo.x()), x1 = Index(hi.x()), z0 = Index(lo.z()), z1 = Index(hi.z());
    if (!Finite(lo) || !Finite(hi)) continue;
    if (static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > kCellsWalked) {
      for (auto& [key, c] : cells) {
        const std::int32_t x = KeyX(key), z = KeyZ(key);
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1 && c.wantedPass != cellPass) {
          c.wantedPass = cellPass;
          wanted.push_back(&c);
        }
      }
      continue;
    }
    for (std::int32_t x = x0; x <= x1; ++x)
      for (std::int32_t z = z0; z <= z1; ++z) mark(Key(x, z));
  }
  std::vector<StillCell*>& far = cellScratchFar;
  far.clear();
  for (StillCell* c : cellsIn)
    if (c->wantedPass != cellPass) far.push_back(c);
  std::sort(far.begin(), far.end(), [](const StillCell* a, const StillCell* b) { return a->key < b->key; });
  for (StillCell* c : far) ParkCell(*c);
  std::sort(wanted.begin(), wanted.end(), [](const StillCell* a, const StillCell* b) { return a->key < b->key; });
  for (StillCell* c : wanted) UnparkCell(*c);
}

void PhysicsWorldImpl::BringIn(const btVector3& boxLo, const btVector3& boxHi) {
  if (cellsIn.size() == cells.size()) return;  // nothing parked
  if (!Finite(boxLo) || !Finite(boxHi)) return UnparkAllCells();
  const float pad = 0.5f * kCell;
  const std::int32_t x0 = Index(boxLo.x() - pad), x1 = Index(boxHi.x() + pad);
  const std::int32_t z0 = Index(boxLo.z() - pad), z1 = Index(boxHi.z() + pad);
  // Round an anchor every cell was let in at the last look, and none has
  // been parked since: a wheel's ray there has nothing to bring.
  for (std::int64_t a : anchorCells)
    if (x0 >= KeyX(a) - cellAround && x1 <= KeyX(a) + cellAround && z0 >= KeyZ(a) - cellAround &&
        z1 <= KeyZ(a) + cellAround)
      return;
  if (static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) <= kCellsWalked) {
    for (std::int32_t x = x0; x <= x1; ++x)
      for (std::int32_t z = z0; z <= z1; ++z)
        if (auto it = cells.find(Key(x, z)); it != cells.end()) UnparkCell(it->second);
    return;
  }
  std::vector<StillCell*>& hit = cellScratch;
  hit.clear();
  for (auto& [key, c] : cells)
    if (c.parked && KeyX(key) >= x0 && KeyX(key) <= x1 && KeyZ(key) >= z0 && KeyZ(key) <= z1) hit.push_back(&c);
  std::sort(hit.begin(), hit.end(), [](const StillCell* a, const StillCell* b) { return a->key < b->key; });
  for (StillCell* c : hit) UnparkCell(*c);
}

void PhysicsWorldImpl::BringInAlong(const btVector3& from, const btVector3& to) {
  if (cellsIn.size() == cells.size()) return;
  if (!Finite(from) || !Finite(to)) return UnparkAllCells();
  btVector3 boxLo(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::min(from.z(), to.z()));
  btVector3 boxHi(std::max(from.x(), to.x()), std::max(from.y(), to.y()), std::max(from.z(), to.z()));
  const float pad = 0.5f * kCell;
  const long span = static_cast<long>(Index(boxHi.x() + pad) - Index(boxLo.x() - pad) + 1) *
                    (Index(boxHi.z() + pad) - Index(boxLo.z() - pad) + 1);
  if (span <= kCellsWalked) return BringIn(boxLo, boxHi);
  // A long ray across the level: only the cells along it.
  std::vector<StillCell*>& hit = cellScratch;
  hit.clear();
  for (auto& [key, c] : cells) {
    if (!c.parked) continue;
    float x0, z0, x1, z1;
    CellRect(key, x0, z0, x1, z1);
    if (SegmentMeetsRect(from, to, x0, z0, x1, z1)) hit.push_back(&c);
  }
  std::sort(hit.begin(), hit.end(), [](const StillCell* a, const StillCell* b) { return a->key < b->key; });
  for (StillCell* c : hit) UnparkCell(*c);
}

void PhysicsWorldImpl::BringInAround(BodyState& b) {
  if (cellsIn.size() == cells.size()) return;
  btVector3 lo, hi;
  b.body->getCollisionShape()->getAabb(b.body->getWorldTransform(), lo, hi);
  const btVector3 pad(kBodyMargin, 0, kBodyMargin);
  BringIn(lo - pad, hi + pad);
}

}  // namespace engine
