#pragma once
// A material: which shader draws it and its named colour properties.
//
// Every material has "_Color" (the main colour, white unless set). Vehicles
// use "_Color1" and "_Color2" for a two-tone look: the lit shader paints the
// upper part of a mesh with _Color1 and the lower band with _Color2 (see
// `twoToneSplit`). A material without those two paints everything _Color.
//
// Material assets live in content/materials/*.json:
//   { "shader": "lit", "color": "#ff8800",
//     "colors": { "_Color1": "#ff3344", "_Color2": [1, 1, 1] },
//     "sprite": "sprites/flag.json", "twoToneSplit": 0.35, "emission": 0.2 }
// Every key is optional; a broken file is a ContentError naming the file and
// key. Translucent colours (alpha below 1) draw blended after opaque ones.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Registry.h"

namespace engine {

class Sprite;

enum class ShaderKind {
  Lit,       // directional light + ambient + fog
  Unlit,     // flat colour (with fog), for emissive props and markers
  Particle,  // particle systems' look; on a mesh it draws like Unlit
  Sprite,    // unlit, for a plane showing `sprite` (icons on gates)
};

template <>
struct EnumNames<ShaderKind> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, ShaderKind> values[] = {
      {"lit", ShaderKind::Lit}, {"unlit", ShaderKind::Unlit},
      {"particle", ShaderKind::Particle}, {"sprite", ShaderKind::Sprite}};
};

class Material {
 public:
  static constexpr const char* kMainColor = "_Color";

  Material();
  explicit Material(ShaderKind shader, Color color = Color::White());

  ShaderKind shader = ShaderKind::Lit;
  std::string name;  // for log lines; the asset path for loaded materials

  // Named colours. GetColor of a property that was never set gives white
  // (and the main colour for "_Color1"/"_Color2" so a plain material can
  // stand in for a two-tone one).
  void SetColor(const std::string& property, Color color);
  Color GetColor(const std::string& property) const;
  bool HasProperty(const std::string& property) const;
  const std::map<std::string, Color>& Colors() const { return colors_; }

  Color color() const { return GetColor(kMainColor); }
  void SetMainColor(Color c) { SetColor(kMainColor, c); }

  // Fraction of the mesh's height (0 bottom .. 1 top) below which the lit
  // shader uses _Color2 instead of _Color1.
  float twoToneSplit = 0.35f;
  // 0..1: how much of the colour ignores the light (glowing pads, pickups).
  float emission = 0.0f;

  // Optional texture, on any shader kind; the sprite's pixels multiply the
  // colour, spread over the mesh's 0..1 texture coordinates.
  std::shared_ptr<const Sprite> sprite;

  // Changes on every edit of the colours, so draw batches know when to
  // refresh. Drawn from one counter for all materials: a material made at the
  // address of a dead one never takes its place in a cache. (The plain fields
  // above are read afresh at every draw.)
  std::uint64_t Version() const { return version_; }

 private:
  static std::uint64_t NextVersion();
  std::map<std::string, Color> colors_;
  std::uint64_t version_ = NextVersion();
};

// Parses a material from its JSON; throws ContentError naming `path`.
std::shared_ptr<Material> LoadMaterial(const Json& json, const std::string& path);

}  // namespace engine
