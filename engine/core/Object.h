#pragma once
// Every scene object and component is an Object with a slot in one table.
// A slot carries a generation that grows when its object dies, so an ObjectId
// (and the Ref built on it) reads as absent once the target is gone, even when
// the slot has been reused. Nothing keeps a raw pointer across frames.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
  std::uint32_t index = 0;       // 0 is never a live slot: a default id is absent
  std::uint32_t generation = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // Order of creation in this process, never reused: sorting by it gives the
  // same order in every run, whatever slots earlier objects left free.
  std::uint64_t Serial() const { return serial_; }
  // True between a Destroy request and the end of the frame that carries it out.
  bool IsDestroyPending() const { return destroyPending_; }

  // Live object for an id, or null when it has died.
  static Object* Lookup(ObjectId id);
  // Whether an address is a live object; never reads through it, so a
  // pointer to a dead object is safe to ask about.
  static bool IsLiveAddress(const void* p);

 protected:
  friend class Engine;
  friend class ObjectPools;
  bool destroyPending_ = false;

 private:
  // A pooled object handed back reads as gone to every id and Ref that knew
  // it (a new slot), and one handed out again sorts as if just made (a new
  // serial).
  void RenewId();
  void RenewSerial();
  ObjectId id_;
  std::uint64_t serial_ = 0;
};

// A reference that knows when its target died. Copyable, comparable, cheap.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Alive() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  // Order of creation in this process, never reused: sorting by it gives the
  // same order in every run, whatever slots earlier objects left free.
  std::uint64_t Serial() const { return serial_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  ObjectId id_;
  std::uint64_t serial_ = 0;
};

// Alive-test for anything that may be a raw pointer, a Ref or absent.
template <class T>
bool IsAlive(const T* p) { return p && Object::IsLiveAddress(static_cast<const Object*>(p)); }

}  // namespace engine
