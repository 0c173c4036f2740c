#pragma once
// A drop-down choice: a click opens the list of options under (or, near the
// bottom of the canvas, over) the control; a click on an entry selects it
// and closes the list, a click anywhere else only closes it. While open the
// list takes every press on the screen, so nothing behind it reacts.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

class UiLabel;

class UiDropdown : public UiSelectable {
 public:
  std::vector<std::string> options;
  Ref<UiLabel> captionText;  // shows the selected option
  float itemHeight = 0.0f;   // canvas units; the control's own height when 0
  Color listColor{0.15f, 0.15f, 0.18f, 0.95f};
  Color selectedItemColor{0.30f, 0.45f, 0.80f, 1.0f};
  Color itemTextColor = Color::White();
  BoundEvent<int> onValueChanged;

  int Value() const { return value_; }
  // Clamps to the options (0 when there are none); invokes onValueChanged
  // only when the selection changes.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void SetOptions(std::vector<std::string> newOptions);  // keeps the index if it still exists
  const std::string* SelectedText() const;

  bool IsOpen() const { return open_; }
  void Open();
  void Close();

  // The open list in canvas units, one box per option.
  std::vector<UiBox> ItemBoxes() const;
  int ItemAtScreenPoint(glm::vec2 screen) const;  // -1 when none
  void PaintList(UiPainter& painter) const;

  void OnPointerClick(const UiPointer& p) override;
  void OnCreate() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<UiDropdown>& t);

 private:
  int Constrain(int index) const;
  void Set(int index, bool notify);
  void UpdateCaption();

  int value_ = 0;
  bool open_ = false;
};

}  // namespace engine
