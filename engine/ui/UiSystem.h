#pragma once
// The user interface's part of the loop. At the start of each frame it
// routes the frame's pointer events (engine::Input) to widgets; late in the
// frame it paints every enabled canvas into the 2D draw list, when there is
// a renderer to show it (headless runs keep all state and events, and skip
// the drawing).
//
// Routing: a press goes to the topmost object under the pointer that takes
// raycasts (a graphic with raycastTarget, or a handler that catches without
// one), then up the hierarchy to the first handler that accepts it. Drags
// and the release of that pointer go to the same handler; a click follows
// when the release is over it too. Objects under a canvas are walked in
// hierarchy order, so whatever is drawn on top is hit first.
//
// Enter and Space (a controller's A) press the topmost button marked
// `submit`: continue on a screen, resume on the pause screen.
//
// Events pushed later in a frame (a window pumped after this system's
// begin-frame hook, an autopilot's frame hook) are routed at the end of the
// frame, before input forgets them.
//
// Canvases add themselves when enabled; the system is created on demand by
// the first one, so scenes need no extra object for it.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/ui/UiPointer.h"

namespace engine {

class Canvas;
class UiButton;
class UiPainter;

class UiSystem final : public EngineSubsystem {
 public:
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  // Enabled canvases that show this frame, bottom first.
  std::vector<Canvas*> Canvases() const;

  // Routes one pointer event now (BeginFrame does this for the frame's
  // events; tests and tools may call it directly).
  void Route(const PointerEvent& e);

  // The handler that would take a press at a screen point, or null.
  Component* HandlerAt(glm::vec2 screen) const;
  // The topmost object that takes raycasts at a screen point, or null.
  GameObject* HitAt(glm::vec2 screen) const;

  // While set (an open drop-down list), every press goes to this handler.
  void SetModal(Component* handler) { modal_ = handler; }
  void ClearModal(const Component* handler) {
    if (modal_.Get() == handler) modal_ = nullptr;
  }

  // What Enter and Space press: the topmost showing button marked `submit`
  // (in the topmost canvas that has one, the last in hierarchy order), or
  // null. Nothing while a drop-down list is open.
  UiButton* SubmitTarget() const;

  // The handler holding a pointer's press, or null.
  Component* PressedBy(int pointerId) const;

  // Paints every canvas into the render layer's 2D list now.
  void Paint();
  // Paints once per frame, when a renderer is open (or paintWithoutRenderer
  // is set). Canvases call it from their late-frame hook, which runs before
  // any subsystem's render hook, so the list is full when the frame is drawn.
  void PaintIfDue();
  bool paintWithoutRenderer = false;

  // The sound every button click plays (a name in the sound bank, heard
  // while the game is paused too); empty for none.
  std::string clickSound;

  void BeginFrame() override;
  void EndFrame() override;

 private:
  struct PointerState {
    Ref<Component> pressed;
    glm::vec2 pressPosition{0.0f};
  };
  struct CanvasEntry {
    Ref<Canvas> canvas;
    std::uint64_t order = 0;
  };

  void Press(const PointerEvent& e);
  void Drag(const PointerEvent& e);
  void Release(const PointerEvent& e, bool allowClick);
  void Hover(int id, glm::vec2 position);
  void RoutePending();
  void SubmitIfAsked();

  std::vector<CanvasEntry> canvases_;
  std::uint64_t nextOrder_ = 0;
  std::map<int, PointerState> pointers_;
  Ref<Component> hovered_;  // under the mouse
  Ref<Component> modal_;
  long long routedFrame_ = -1;
  std::size_t routedCount_ = 0;  // of this frame's events
  long long paintedFrame_ = -1;
  long long submittedFrame_ = -1;
};

// The handler interface of a component, or null.
UiPointerHandler* AsPointerHandler(Component* c);

}  // namespace engine
