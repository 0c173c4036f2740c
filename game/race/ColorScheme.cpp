/*
 * Builds a colour pair from parsed JSON, with one ReadContext carrying the file and current key
 * into each failure.
 */
#include "game/race/ColorScheme.h"

#include "engine/content/AssetKinds.h"

RACER_REGISTER_ASSET(ColorScheme, "colors");

std::shared_ptr<ColorScheme> ColorScheme::FromJson(const engine::Json& json, const std::string& path) {
  engine::ReadContext context;
  context.file = path;
  if (!json.is_object()) context.Fail("expected an object with \"color1\" and \"color2\"");
  auto scheme = std::make_shared<ColorScheme>();
  auto read = [&](const char* key, engine::Color& into) {
    // Set before the check, so a missing key and an unreadable value are both reported under this
    // key.
    context.field = key;
    if (!json.contains(key)) context.Fail("missing");
    engine::FieldCodec<engine::Color>::Read(into, json[key], context);
  };
  read("color1", scheme->color1);
  read("color2", scheme->color2);
  return scheme;
}
