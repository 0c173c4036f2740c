#pragma once
// A racer's two colours, as a data asset that content names by path
// ("colors/red.json"):
//   {"color1": "#e8323c", "color2": [1, 1, 1]}
// Colours are "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1. Both keys are
// required: a scheme that silently paints a racer white is a content mistake.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Registry.h"

struct ColorScheme {
  engine::Color color1;  // body, "_Color1" of the vehicle's material
  engine::Color color2;  // trim, "_Color2"

  // Bad files are a ContentError naming the file and the key.
  static std::shared_ptr<ColorScheme> FromJson(const engine::Json& json, const std::string& path);
};
