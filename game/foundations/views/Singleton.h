#pragma once
// Base of the systems that exist once in the loaded scenes, found on first
// use and found again after the cached one has been destroyed. Never created
// on demand: a singleton must be placed in a scene.
//
//   class LevelSystem : public Singleton<LevelSystem> { ... };
//   Singleton<LevelSystem>::Instance().Win();
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "game/foundations/views/TypeNames.h"

template <class T>
class Singleton : public engine::Component {
 public:
  // No T in the loaded scenes is a NullReferenceError "{T} could not be found in scene.".
  static T& Instance() {
    if (T* cached = instance.Get()) return *cached;
    T* found = engine::FindObjectOfType<T>();
    if (!found) throw engine::NullReferenceError(Orbek::Views::ComponentTypeName(typeid(T)) + " could not be found in scene.");
    instance = found;
    return *found;
  }

 private:
  static inline engine::Ref<T> instance;
};
