/*
 * Keeps a material's colours in a table by property name and builds materials from JSON.
 * LoadMaterial() rejects unknown keys first, then reads those present, leaving defaults for the
 * rest; it is registered with Assets during static initialisation.
 */
#include "engine/render/Material.h"

#include "engine/render/Sprite.h"

namespace engine {

// Both constructors store the main colour, which GetColor() relies on when it calls at().
Material::Material() { colors_[kMainColor] = Color::White(); }

Material::Material(ShaderKind shaderKind, Color color) : shader(shaderKind) { colors_[kMainColor] = color; }

// One counter serves all materials, so a number handed out here is never repeated for another
// material.
std::uint64_t Material::NextVersion() {
  static std::uint64_t counter = 0;
  return ++counter;
}

void Material::SetColor(const std::string& property, Color color) {
  colors_[property] = color;
  // Changes even when the colour is the same as before.
  version_ = NextVersion();
}

Color Material::GetColor(const std::string& property) const {
  if (auto it = colors_.find(property); it != colors_.end()) return it->second;
  // An unset two-tone colour follows the main colour; other unset names give white.
  if (property == "_Color1" || property == "_Color2") return colors_.at(kMainColor);
  return Color::White();
}

bool Material::HasProperty(const std::string& property) const { return colors_.count(property) != 0; }

std::shared_ptr<Material> LoadMaterial(const Json& json, const std::string& path) {
  ReadContext c;
  c.file = path;
  if (!json.is_object()) c.Fail("expected a material object {\"shader\": ..., \"color\": ...}");
  auto m = std::make_shared<Material>();
  m->name = path;
  static const char* known[] = {"shader", "color", "colors", "sprite", "twoToneSplit", "emission"};
  for (auto& [key, value] : json.items()) {
    bool ok = false;
    // Checking every key catches a misspelt one that would otherwise be ignored silently.
    for (const char* k : known) ok = ok || key == k;
    if (!ok) {
      c.field = key;
      c.Fail("unknown material key");
    }
  }
  if (json.contains("shader")) {
    c.field = "shader";
    FieldCodec<ShaderKind>::Read(m->shader, json["shader"], c);
  }
  if (json.contains("color")) {
    c.field = "color";
    Color col;
    FieldCodec<Color>::Read(col, json["color"], c);
    m->SetColor(Material::kMainColor, col);
  }
  // Read after "color", so an entry here under kMainColor replaces it.
  if (json.contains("colors")) {
    c.field = "colors";
    if (!json["colors"].is_object()) c.Fail("expected {\"_Name\": colour, ...}");
    for (auto& [name, value] : json["colors"].items()) {
      // Errors then name the exact entry, such as "colors._Color1".
      c.field = "colors." + name;
      Color col;
      FieldCodec<Color>::Read(col, value, c);
      m->SetColor(name, col);
    }
  }
  if (json.contains("twoToneSplit")) {
    c.field = "twoToneSplit";
    FieldCodec<float>::Read(m->twoToneSplit, json["twoToneSplit"], c);
  }
  if (json.contains("emission")) {
    c.field = "emission";
    FieldCodec<float>::Read(m->emission, json["emission"], c);
  }
  if (json.contains("sprite")) {
    c.field = "sprite";
    FieldCodec<std::shared_ptr<const Sprite>>::Read(m->sprite, json["sprite"], c);
  }
  return m;
}

namespace {
// The variable exists only so that its initialiser runs the registration.
const bool registered = [] {
  Assets::RegisterLoader<Material>(LoadMaterial);
  return true;
}();
}  // namespace

}  // namespace engine
