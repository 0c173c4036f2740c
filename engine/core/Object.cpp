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

ObjectId TakeSlot(Table& t, Object* o) {
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = o;
  return {index, t.slots[index].generation};
}

void FreeSlot(Table& t, const Object* o, ObjectId id) {
  Slot& s = t.slots[id.index];
  assert(s.object == o && "object table out of step");
  (void)o;
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(id.index);
}
}  // namespace

Object::Object() {
  Table& t = TheTable();
  id_ = TakeSlot(t, this);
  serial_ = ++t.made;
  ++t.live;
  t.addresses.insert(this);
}

void Object::RenewId() {
  Table& t = TheTable();
  const ObjectId old = id_;
  id_ = TakeSlot(t, this);  // before the old slot is free, so the id differs in index too
  FreeSlot(t, this, old);
}

void Object::RenewSerial() { serial_ = ++TheTable().made; }

Object::~Object() {
  Table& t = TheTable();
  FreeSlot(t, this, id_);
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
