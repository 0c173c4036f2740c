/*
 * Carries pointer events, the submit keys and painting between the engine's frame and the widgets.
 * Each routed event finds its handler by walking the canvases from the top down, while painting
 * walks them from the bottom up, so hits agree with what is seen. Presses are remembered per
 * pointer id, which ties drags and releases to the handler that took the press. Routing and
 * submitting run at both ends of a frame, and frame numbers keep an event from being routed twice
 * or a key from submitting twice.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

// A cross-cast from the component to its handler side; a null component gives null.
UiPointerHandler* AsPointerHandler(Component* c) { return dynamic_cast<UiPointerHandler*>(c); }

void UiSystem::AddCanvas(Canvas& canvas) {
  // A canvas already listed keeps its place, so adding it again does not raise it above its
  // equals.
  for (auto& e : canvases_)
    if (e.canvas.Get() == &canvas) return;
  canvases_.push_back({Ref<Canvas>(canvas), nextOrder_++});
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Entries whose canvas no longer exists are swept out on the same pass.
  std::erase_if(canvases_, [&](const CanvasEntry& e) { return !e.canvas || e.canvas.Get() == &canvas; });
}

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<const CanvasEntry*> live;
  for (auto& e : canvases_)
    if (Canvas* c = e.canvas.Get(); c && c->IsActiveAndEnabled() && c->IsShown()) live.push_back(&e);
  // Ties in sortOrder fall back to the order of adding: canvases A, B and C with sortOrder 0, 1
  // and 0 come out as A, C, B.
  std::stable_sort(live.begin(), live.end(), [](const CanvasEntry* a, const CanvasEntry* b) {
    int sa = a->canvas->sortOrder, sb = b->canvas->sortOrder;
    return sa != sb ? sa < sb : a->order < b->order;
  });
  std::vector<Canvas*> out;
  for (auto* e : live) out.push_back(e->canvas.Get());
  return out;
}

namespace {

bool TakesRaycast(const GameObject& o, glm::vec2 screen) {
  for (auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    // A component that is both a graphic and a handler is asked only as a graphic;
    // CatchesWithoutGraphic is not consulted for it.
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get())) {
      if (g->HitsScreenPoint(screen)) return true;
    } else if (auto* h = dynamic_cast<const UiPointerHandler*>(c.get())) {
      if (h->CatchesWithoutGraphic())
        if (auto* r = o.GetComponent<UiRect>(); r && r->ContainsScreenPoint(screen)) return true;
    }
  }
  return false;
}

// A canvas inside another is walked as a canvas of its own, in its own order.
bool IsNestedCanvas(const Transform* child) { return child->gameObject().GetComponent<Canvas>() != nullptr; }

// Children are drawn after their parent and later siblings after earlier
// ones, so the walk goes the other way round.
GameObject* TopmostHit(GameObject& o, glm::vec2 screen) {
  // An inactive object hides its whole subtree from the pointer.
  if (!o.ActiveInHierarchy()) return nullptr;
  auto& children = o.transform().children();
  // Children are tried without testing the parent's rectangle first, so a child reaching outside
  // its parent can still be hit.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!IsNestedCanvas(*it))
      if (GameObject* hit = TopmostHit((*it)->gameObject(), screen)) return hit;
  return TakesRaycast(o, screen) ? &o : nullptr;
}

}  // namespace

GameObject* UiSystem::HitAt(glm::vec2 screen) const {
  auto canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (GameObject* hit = TopmostHit((*it)->gameObject(), screen)) return hit;
  return nullptr;
}

Component* UiSystem::HandlerAt(glm::vec2 screen) const {
  // An active modal handler wins before any hit test, wherever the point lies.
  if (Component* m = modal_.Get(); m && m->IsActiveAndEnabled()) return m;
  GameObject* hit = HitAt(screen);
  // The climb starts at the hit object itself and passes over handlers that decline. Handlers on
  // the canvas object still get their turn, since the check for a canvas comes after them.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject().Components()) {
      UiPointerHandler* h = AsPointerHandler(c.get());
      if (h && c->IsActiveAndEnabled() && h->AcceptsPointer()) return c.get();
    }
    if (t->gameObject().GetComponent<Canvas>()) break;  // a canvas ends its interface
  }
  return nullptr;
}

Component* UiSystem::PressedBy(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.pressed.Get();
}

void UiSystem::Route(const PointerEvent& e) {
  switch (e.type) {
    case PointerEvent::Type::Down:
      // A press without a release before it (a lost touch): end the old one
      // without a click.
      if (pointers_.count(e.id)) Release(e, false);
      // Only pointer 0 hovers. Hovering first means a handler gets its enter before its press.
      if (e.id == 0) Hover(e.id, e.position);
      Press(e);
      break;
    case PointerEvent::Type::Move:
      Drag(e);
      if (e.id == 0) Hover(e.id, e.position);
      break;
    case PointerEvent::Type::Up:
      Release(e, true);
      if (e.id == 0) Hover(e.id, e.position);
      break;
  }
}

void UiSystem::Press(const PointerEvent& e) {
  // The entry is made even when nothing is hit, so a press on empty space that slides onto a
  // button does not press that button.
  PointerState& s = pointers_[e.id];
  s.pressPosition = e.position;
  Component* c = HandlerAt(e.position);
  s.pressed = c;
  if (c) AsPointerHandler(c)->OnPointerDown({e.id, e.position, e.position});
}

void UiSystem::Drag(const PointerEvent& e) {
  auto it = pointers_.find(e.id);
  // A move with no press under way has nothing to drag.
  if (it == pointers_.end()) return;
  Component* c = it->second.pressed.Get();
  // A handler switched off mid-press loses the pointer for good.
  if (c && !c->IsActiveAndEnabled()) it->second.pressed = c = nullptr;
  if (c) AsPointerHandler(c)->OnPointerDrag({e.id, e.position, it->second.pressPosition});
}

void UiSystem::Release(const PointerEvent& e, bool allowClick) {
  auto it = pointers_.find(e.id);
  if (it == pointers_.end()) return;
  // The state is copied and erased before any handler runs, so code called from OnPointerUp or
  // OnPointerClick already finds the pointer free, and may route new events without invalidating
  // an iterator in use here.
  PointerState s = it->second;
  pointers_.erase(it);
  Component* c = s.pressed.Get();
  if (!c || !c->IsActiveAndEnabled()) return;
  UiPointer p{e.id, e.position, s.pressPosition};
  AsPointerHandler(c)->OnPointerUp(p);
  // OnPointerUp may have hidden it (destruction waits for the frame's end).
  if (allowClick && c->IsActiveAndEnabled() && HandlerAt(e.position) == c)
    AsPointerHandler(c)->OnPointerClick(p);
}

void UiSystem::Hover(int id, glm::vec2 position) {
  Component* now = HandlerAt(position);
  Component* before = hovered_.Get();
  // Moves within one handler raise no enter or exit.
  if (now == before) return;
  UiPointer p{id, position, position};
  if (before && before->IsActiveAndEnabled()) AsPointerHandler(before)->OnPointerExit(p);
  // Stored before the enter call, so a nested Hover at the same handler does not enter it again.
  hovered_ = now;
  if (now) AsPointerHandler(now)->OnPointerEnter(p);
}

void UiSystem::RoutePending() {
  // The count restarts with each new frame and is shared by both calls in it: if three events are
  // routed at the start and two more arrive, the second call begins at index 3.
  long long frame = Time::FrameCount();
  if (frame != routedFrame_) {
    routedFrame_ = frame;
    routedCount_ = 0;
  }
  // Canvases that follow the world are placed anew before hit testing, but only when there is an
  // event to route.
  if (routedCount_ < Input::PointerEvents().size())
    for (auto& c : canvases_)
      if (Canvas* canvas = c.canvas.Get(); canvas && canvas->followWorld) canvas->RefreshPlacement();
  // By index and by copy: a handler may push events while it runs.
  while (routedCount_ < Input::PointerEvents().size()) {
    PointerEvent e = Input::PointerEvents()[routedCount_++];
    Route(e);
  }
}

void UiSystem::BeginFrame() {
  RoutePending();
  SubmitIfAsked();
}
void UiSystem::EndFrame() {
  RoutePending();
  SubmitIfAsked();  // keys pumped after this system's begin-frame hook
}

namespace {
// The last submit button in hierarchy order is the one drawn on top.
void CollectSubmit(const GameObject& o, UiButton*& found) {
  if (!o.ActiveInHierarchy()) return;
  // A parent is recorded before its children, so a later or deeper button replaces it.
  if (auto* b = o.GetComponent<UiButton>(); b && b->submit && b->Enabled() && b->Interactable()) found = b;
  for (Transform* child : o.transform().children())
    if (!IsNestedCanvas(child)) CollectSubmit(child->gameObject(), found);
}
}  // namespace

UiButton* UiSystem::SubmitTarget() const {
  if (modal_) return nullptr;
  auto canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    UiButton* found = nullptr;
    CollectSubmit((*it)->gameObject(), found);
    if (found) return found;
  }
  return nullptr;
}

void UiSystem::SubmitIfAsked() {
  const long long frame = Time::FrameCount();
  // The frame is marked only once a key is seen, so a key arriving after the first call still
  // counts in the second.
  if (frame == submittedFrame_) return;
  if (!Input::GetKeyDown(Key::Enter) && !Input::GetKeyDown(Key::Space)) return;
  // Marked before the click, so a click that leads back here cannot submit again.
  submittedFrame_ = frame;
  if (UiButton* b = SubmitTarget()) b->Click();
}

namespace {

void PaintTree(const GameObject& o, UiPainter& painter) {
  if (!o.ActiveInHierarchy()) return;
  // An object's own components paint before its children, the reverse of the order in TopmostHit.
  for (auto& c : o.Components())
    if (c->Enabled())
      if (auto* p = dynamic_cast<const UiPaintable*>(c.get())) p->Paint(painter);
  for (Transform* child : o.transform().children())
    if (!IsNestedCanvas(child)) PaintTree(child->gameObject(), painter);
}

}  // namespace

void UiSystem::Paint() {
  // Null when nothing is modal or when the modal handler is not a drop-down.
  auto* dropdown = dynamic_cast<UiDropdown*>(modal_.Get());
  for (auto& e : canvases_)
    if (Canvas* c = e.canvas.Get(); c && c->followWorld) c->RefreshPlacement();
  for (Canvas* canvas : Canvases()) {
    if (canvas->alpha <= 0.0f) continue;
    UiPainter painter(canvas->Scale(), std::min(canvas->alpha, 1.0f));
    PaintTree(canvas->gameObject(), painter);
    // The open list lies over everything else on its canvas.
    if (dropdown && dropdown->IsActiveAndEnabled() && dropdown->GetComponentInParent<Canvas>() == canvas)
      dropdown->PaintList(painter);
  }
}

void UiSystem::PaintIfDue() {
  long long frame = Time::FrameCount();
  // Of several canvases calling in one frame, the first that gets past the renderer check paints
  // them all.
  if (frame == paintedFrame_) return;
  // Tested before the frame is marked, so a skipped call leaves a later one in the same frame free
  // to paint.
  if (!paintWithoutRenderer && !RenderSystem::Current()) return;
  paintedFrame_ = frame;
  Paint();
}

}  // namespace engine
