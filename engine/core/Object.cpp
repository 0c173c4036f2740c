#include "engine/core/Object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// The addresses of live objects, for IsLiveAddress: open addressing with
// linear probing, so making and ending an object (effects, shells, sparks
// every few frames) costs no allocation of its own.
class AddressSet {
 public:
  void Insert(const void* p) {
    if ((count_ + 1) * 2 > cells_.size()) Grow();
    std::size_t i = Home(p);
    while (cells_[i]) i = (i + 1) & mask_;
    cells_[i] = p;
    ++count_;
  }
  void Erase(const void* p) {
    if (cells_.empty()) return;
    std::size_t i = Home(p);
    while (cells_[i] != p) {
      if (!cells_[i]) return;
      i = (i + 1) & mask_;
    }
    // Close the gap: a later cell of the run moves into it unless its home
    // lies after the gap (then the gap is no way to it).
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask_; cells_[j]; j = (j + 1) & mask_) {
      const std::size_t home = Home(cells_[j]);
      const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (between) continue;
      cells_[hole] = cells_[j];
      hole = j;
    }
    cells_[hole] = nullptr;
    --count_;
  }
  bool Contains(const void* p) const {
    if (cells_.empty() || !p) return false;
    for (std::size_t i = Home(p); cells_[i]; i = (i + 1) & mask_)
      if (cells_[i] == p) return true;
    return false;
  }

 private:
  std::size_t Home(const void* p) const {
    const std::uint64_t x = reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & mask_;
  }
  void Grow() {
    std::vector<const void*> old;
    old.swap(cells_);
    cells_.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
    mask_ = cells_.size() - 1;
    count_ = 0;
    for (const void* p : old)
      if (p) Insert(p);
  }
  std::vector<const void*> cells_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

struct Table {
  std::vector<Slot> slots{1};  // slot 0 stays empty
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
  std::uint64_t made = 0;
  AddressSet addresses;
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
  t.addresses.Insert(this);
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
  t.addresses.Erase(this);
}

Object* Object::Lookup(ObjectId id) {
  const Table& t = TheTable();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

bool Object::IsLiveAddress(const void* p) { return TheTable().addresses.Contains(p); }

}  // namespace engine
