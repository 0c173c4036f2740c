#pragma once
// A portrait canvas on a 1080x1920 screen (scale 1) and helpers to build
// rectangles and press pointers through the real frame loop.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace engine {
inline void PrintTo(const UiBox& b, std::ostream* os) {
  *os << "[" << b.min.x << ", " << b.min.y << "]-[" << b.max.x << ", " << b.max.y << "]";
}
}  // namespace engine

namespace uitest {

struct UiFixture : ::testing::Test {
  UiFixture() {
    engine::Input::Reset();
    engine::Input::SetScreenSize(1080, 1920);
    eng.SetFixedFrameTime(0.02f);
    canvas = eng.CreateObject("Canvas")->AddComponent<engine::Canvas>();
  }
  ~UiFixture() override { engine::Input::Reset(); }

  engine::UiRect* Box(const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
                      glm::vec2 sizeDelta, engine::Transform* parent = nullptr) {
    auto* o = eng.CreateObject(name, parent ? parent : &canvas->transform());
    auto* r = o->AddComponent<engine::UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = sizeDelta;
    return r;
  }
  // A fixed-size box centred on a canvas point (canvas units, y down).
  engine::UiRect* BoxAt(const char* name, glm::vec2 center, glm::vec2 size, engine::Transform* parent = nullptr) {
    return Box(name, {0, 0}, {0, 0}, center, size, parent);
  }

  static void Push(engine::PointerEvent::Type type, glm::vec2 at, int id = 0) {
    engine::Input::PushPointer({type, id, at});
  }
  // Press and release at screen points, then run a frame to route them.
  void Tap(glm::vec2 down, glm::vec2 up, int id = 0) {
    Push(engine::PointerEvent::Type::Down, down, id);
    Push(engine::PointerEvent::Type::Up, up, id);
    eng.Frame();
  }
  void Tap(glm::vec2 at) { Tap(at, at); }

  engine::UiSystem& Ui() { return eng.Subsystem<engine::UiSystem>(); }

  engine::Engine eng;
  engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
