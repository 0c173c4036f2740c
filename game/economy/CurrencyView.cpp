/*
 * Shows a currency as either an icon or glyph markup, doing nothing when the chosen widget is not
 * set.
 */
#include "game/economy/CurrencyView.h"

#include <fmt/format.h>

#include "game/economy/Currency.h"

RACER_REGISTER_COMPONENT(CurrencyView);

void CurrencyView::Init(const Currency& currency, bool useKeshSprite) {
  if (!useKeshSprite) {
    if (engine::UiImage* i = image.Get()) i->sprite = currency.Icon();
    return;
  }
  // Glyph 3 becomes a sprite tag numbered 3, which replaces the label's whole text.
  if (engine::UiLabel* t = text.Get()) t->SetText(fmt::format("<sprite={}>", currency.KeshSpriteIndex()));
}

void CurrencyView::Describe(engine::TypeBuilder<CurrencyView>& t) {
  t.Field("text", &CurrencyView::text).Field("image", &CurrencyView::image);
}
