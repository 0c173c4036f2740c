/*
 * Builds a Currency from its JSON file, checking the shape and the keys before reading values. The
 * label and icon may be left out; the glyph number may not.
 */
#include "game/economy/Currency.h"

#include "engine/content/AssetKinds.h"
#include "engine/render/Sprite.h"

RACER_REGISTER_ASSET(Currency, "currencies");

std::shared_ptr<Currency> Currency::FromJson(const engine::Json& json, const std::string& path) {
  engine::ReadContext context;
  context.file = path;
  if (!json.is_object()) context.Fail("expected an object with \"label\", \"keshSpriteIndex\" and \"icon\"");
  // Unknown keys are refused, so a misspelled optional key is reported instead of being silently
  // skipped.
  for (const auto& [key, value] : json.items())
    if (key != "label" && key != "keshSpriteIndex" && key != "icon") {
      context.field = key;
      context.Fail("unknown key (label, keshSpriteIndex, icon)");
    }
  auto currency = std::make_shared<Currency>();
  if (json.contains("label")) engine::FieldCodec<std::string>::Read(currency->label, json["label"], context);
  // Set ahead of the checks so that a missing, malformed or negative number is reported under this
  // key.
  context.field = "keshSpriteIndex";
  if (!json.contains("keshSpriteIndex")) context.Fail("missing: the glyph the counter shows");
  engine::FieldCodec<std::int32_t>::Read(currency->keshSpriteIndex, json["keshSpriteIndex"], context);
  if (currency->keshSpriteIndex < 0) context.Fail("a glyph number is 0 or more");
  context.field = "icon";
  if (json.contains("icon"))
    engine::FieldCodec<std::shared_ptr<const engine::Sprite>>::Read(currency->icon, json["icon"], context);
  return currency;
}
