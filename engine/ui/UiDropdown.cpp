/*
 * Holds a selected index into a list of option texts, mirrors it in a caption label, and offers
 * the choices as a list while open. Set, SetOptions and OnCreate all constrain the index before
 * refreshing the caption, and only Set can notify listeners. Opening registers the control as the
 * UI system's modal and closing withdraws it, with open_ keeping the two calls paired. Hit testing
 * and painting both take their geometry from ItemBoxes, so an entry is hit exactly where it is
 * drawn.
 */
#include "engine/ui/UiDropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiSystem.h"

namespace engine {

int UiDropdown::Constrain(int index) const {
  // An empty list gives 0 rather than -1, because std::clamp needs its lower bound not above its
  // upper one. With three options, last is 2 and an index of 7 becomes 2.
  int last = std::max(0, static_cast<int>(options.size()) - 1);
  return std::clamp(index, 0, last);
}

void UiDropdown::Set(int index, bool notify) {
  // Constrained before the comparison, so asking for 7 while the last of three entries is selected
  // counts as no change and invokes nothing.
  index = Constrain(index);
  if (index == value_) return;
  value_ = index;
  UpdateCaption();
  if (notify) onValueChanged.Invoke(value_);
}

void UiDropdown::SetValue(int index) { Set(index, true); }
void UiDropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void UiDropdown::SetOptions(std::vector<std::string> newOptions) {
  options = std::move(newOptions);
  // The index is kept, not the text: 4 becomes 2 when the new list has three entries. Listeners
  // are not told, even if the index moves.
  value_ = Constrain(value_);
  UpdateCaption();
}

const std::string* UiDropdown::SelectedText() const {
  // An empty list leaves value_ at 0 with nothing to point to, and the public options may shrink
  // without SetOptions, so the range is checked on each read.
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return nullptr;
  return &options[static_cast<std::size_t>(value_)];
}

void UiDropdown::UpdateCaption() {
  UiLabel* caption = captionText.Get();
  if (!caption) return;
  const std::string* s = SelectedText();
  caption->SetText(s ? *s : std::string());
}

void UiDropdown::Open() {
  if (open_ || !IsActiveAndEnabled() || options.empty()) return;
  open_ = true;
  Engine::Current().Subsystem<UiSystem>().SetModal(this);
}

void UiDropdown::Close() {
  if (!open_) return;
  open_ = false;
  // OnDisable also comes through here, possibly with no engine or UI system left; the list still
  // counts as closed then.
  if (Engine* e = Engine::CurrentOrNull())
    if (auto* ui = e->FindSubsystem<UiSystem>()) ui->ClearModal(this);
}

std::vector<UiBox> UiDropdown::ItemBoxes() const {
  std::vector<UiBox> boxes;
  UiRect* r = GetComponent<UiRect>();
  if (!r || options.empty()) return boxes;
  UiBox own = r->CanvasBox();
  float h = itemHeight > 0 ? itemHeight : own.Size().y;
  float total = h * static_cast<float>(options.size());
  // Open downwards unless that leaves the canvas and there is room above.
  float top = own.max.y;
  // On a canvas 720 high, a control from 660 to 700 with three 40-unit entries would reach 820, so
  // the list starts at 660 - 120 = 540 and ends at the control's upper edge. If neither side has
  // room, it stays below.
  if (Canvas* c = r->GetCanvas())
    if (top + total > c->Size().y && own.min.y - total >= 0) top = own.min.y - total;
  for (std::size_t i = 0; i < options.size(); ++i) {
    float y = top + h * static_cast<float>(i);
    boxes.push_back({{own.min.x, y}, {own.max.x, y + h}});
  }
  return boxes;
}

int UiDropdown::ItemAtScreenPoint(glm::vec2 screen) const {
  UiRect* r = GetComponent<UiRect>();
  if (!r) return -1;
  Canvas* c = r->GetCanvas();
  glm::vec2 p = c ? c->ScreenToCanvas(screen) : screen;
  auto boxes = ItemBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].Contains(p)) return static_cast<int>(i);
  return -1;
}

void UiDropdown::OnPointerClick(const UiPointer& p) {
  if (!open_) {
    Open();
    return;
  }
  // Press and release on the same entry choose it; anything else just closes.
  int item = ItemAtScreenPoint(p.position);
  bool chosen = item >= 0 && item == ItemAtScreenPoint(p.pressPosition);
  // Closed before the value is set, so listeners of onValueChanged already see the list closed,
  // and one that opens it again is not undone.
  Close();
  if (chosen) SetValue(item);
}

void UiDropdown::PaintList(UiPainter& painter) const {
  if (!open_) return;
  auto boxes = ItemBoxes();
  if (boxes.empty()) return;
  UiLabel* caption = captionText.Get();
  // The boxes are stacked top to bottom, so the first min and the last max span the whole list.
  UiBox all{boxes.front().min, boxes.back().max};
  painter.Rect(all, listColor);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (static_cast<int>(i) == value_) painter.Rect(boxes[i], selectedItemColor);
    TextRun2D run;
    run.text = options[i];
    run.size = caption ? caption->fontSize : boxes[i].Size().y * 0.5f;
    run.color = itemTextColor;
    run.align = TextAlign::Center;
    if (caption) {
      run.font = caption->GetFont();
      run.sprites = caption->spriteSheet;
    }
    painter.Text(boxes[i], std::move(run));
  }
}

void UiDropdown::OnCreate() {
  UiSelectable::OnCreate();
  // Describe binds "value" straight to value_, past Set, so an index from content is brought into
  // range here.
  value_ = Constrain(value_);
  UpdateCaption();
}

void UiDropdown::OnDisable() {
  Close();
  UiSelectable::OnDisable();
}

void UiDropdown::Describe(TypeBuilder<UiDropdown>& t) {
  t.Base("UiSelectable")
      .Field("options", &UiDropdown::options)
      .Field("value", &UiDropdown::value_)
      .Field("captionText", &UiDropdown::captionText)
      .Field("itemHeight", &UiDropdown::itemHeight)
      .Field("listColor", &UiDropdown::listColor)
      .Field("selectedItemColor", &UiDropdown::selectedItemColor)
      .Field("itemTextColor", &UiDropdown::itemTextColor)
      .Field("onValueChanged", &UiDropdown::onValueChanged)
      .Method("SetValue", &UiDropdown::SetValue);
}

RACER_REGISTER_COMPONENT(UiDropdown);

}  // namespace engine
