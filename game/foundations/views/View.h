#pragma once
// Base classes of the user-interface views.
//   View<>   (View<void>) shows and hides its scene object and announces
//            each call
//   View<T>  a view of one model component T: Bind stores the model and
//            syncs at once; a model that is IViewable re-syncs its views on
//            every OnChanged
//
//   class RankingView : public Orbek::Views::View<RankingSystem> {
//     void OnStart() override { AutoBind(); }
//     void Sync(RankingSystem& ranking) override { ... }
//   };
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "game/foundations/views/TypeNames.h"

namespace Orbek::Views {

// A model whose views refresh when it raises OnChanged.
class IViewable {
 public:
  virtual ~IViewable() = default;
  engine::Event<> OnChanged;
};

// The plain view is View<void>, so both kinds share one name.
template <class T = void>
class View;

template <>
class View<void> : public engine::Component {
 public:
  // Sets the object's active state, then raises OnShow or OnHide; the event
  // is raised on every call, also when the state did not change.
  void Show(bool show);
  void Show() { Show(true); }
  void Hide() { Show(false); }

  engine::Event<> OnShow;
  engine::Event<> OnHide;
};

template <class T>
class View : public View<void> {
  static_assert(std::is_base_of_v<engine::Component, T>, "a view's model is a scene component");

 protected:
  // Binding again to another model leaves the old model's listener in place.
  // A listener of a view that has been destroyed does nothing.
  void Bind(T& model) {
    target = &model;
    if (auto* viewable = dynamic_cast<IViewable*>(&model)) {
      engine::Ref<View> self(this);
      engine::Ref<T> boundModel(&model);
      viewable->OnChanged.Add([self, boundModel] {
        View* view = self.Get();
        T* m = boundModel.Get();
        if (view && m) view->Sync(*m);
      });
    }
    Sync(model);
  }

  // Binds the first T in the loaded scenes; false (and no change) when none.
  bool TryAutoBind() {
    T* found = engine::FindObjectOfType<T>();
    if (!found) return false;
    Bind(*found);
    return true;
  }

  // As TryAutoBind; no model is a NullReferenceError
  // "{view} did not find a {T} in scene".
  void AutoBind() {
    if (!TryAutoBind())
      throw engine::NullReferenceError(DescribeComponent(*this) + " did not find a " + ComponentTypeName(typeid(T)) +
                                       " in scene");
  }

  virtual void Sync(T& model) {}

  engine::Ref<T> target;  // the bound model; absent until bound or once destroyed
};

}  // namespace Orbek::Views
