#pragma once
// A small picture of a currency: its glyph in a label ("<sprite=N>") or its
// icon in an image. The counter's flying icon is a copy of one.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"

class Currency;

class CurrencyView : public engine::Component {
 public:
  engine::Ref<engine::UiLabel> text;   // shows the glyph markup with useKeshSprite
  engine::Ref<engine::UiImage> image;  // shows the icon without

  // Dresses one of the two for `currency`; the other is left as it is.
  void Init(const Currency& currency, bool useKeshSprite);

  static void Describe(engine::TypeBuilder<CurrencyView>& t);
};
