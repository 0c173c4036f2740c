/*
 * Gives each Object a numbered slot in one shared table and turns ids back into pointers. The
 * constructor claims a slot and the destructor returns it with a new generation, so old ids stop
 * matching.
 */
#include "engine/core/Object.h"

#include <cassert>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{1};  // slot 0 stays empty
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
  std::uint64_t made = 0;
  std::unordered_set<const void*> addresses;
};
Table& TheTable() {
  static Table table;
  return table;
}
}  // namespace

Object::Object() {
  Table& t = TheTable();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    // Slot 0 is never put on the free list, so indexes handed out start at 1.
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  serial_ = ++t.made;
  ++t.live;
  t.addresses.insert(this);
}

Object::~Object() {
  Table& t = TheTable();
  Slot& s = t.slots[id_.index];
  assert(s.object == this && "object table out of step");
  s.object = nullptr;
  // With slot 5 at generation 1, death makes it 2: the old id {5, 1} stays absent after reuse,
  // while the new object gets {5, 2}. This destructor runs after those of derived classes, so
  // Lookup still finds the object while they run.
  ++s.generation;
  t.free.push_back(id_.index);
  --t.live;
  t.addresses.erase(this);
}

Object* Object::Lookup(ObjectId id) {
  const Table& t = TheTable();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

bool Object::IsLiveAddress(const void* p) { return TheTable().addresses.count(p) != 0; }

}  // namespace engine
