#pragma once
// The 2D layer drawn over the scene: screen-space quads and text runs in
// pixels (origin top left, y down), drawn in the order submitted. The UI
// draws into it every frame (in OnFrame or OnLateFrame); the render system
// draws the list after the scene. The list belongs to the engine frame in
// which it was filled: it empties itself when the first item of a new frame
// arrives, so it works the same without a window. Items given between two
// frames join the frame that just ended (a screenshot taken then shows them)
// and are dropped when the next frame starts.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class FillMethod {
  None,
  Horizontal,  // visible from the left (or right with fillOrigin 1) up to fillAmount
  Vertical,    // from the bottom (or top with fillOrigin 1)
  Radial360,   // a pie clockwise from the top (counter-clockwise with fillOrigin 1)
};

struct Quad2D {
  glm::vec4 rect{0.0f};  // x, y, width, height, pixels
  Color color = Color::White();
  std::shared_ptr<const Sprite> sprite{};  // null: a plain (rounded) rectangle
  glm::vec4 uv{0, 0, 1, 1};  // sub-rectangle of the sprite, 0..1 of its rect
  float cornerRadius = 0;    // pixels, plain rectangles and sprites alike
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;      // 0..1
  int fillOrigin = 0;
  float rotation = 0;        // degrees clockwise about the rect's centre
};

enum class TextAlign { Left, Center, Right };

struct TextRun2D {
  std::string text{};      // UTF-8, may hold "\n" and "<sprite=N>"
  glm::vec4 rect{0.0f};    // box the text is placed in, pixels
  float size = 32;         // pixel size
  Color color = Color::White();
  TextAlign align = TextAlign::Left;
  bool middle = true;      // centred vertically in rect (else from its top)
  bool wrap = false;       // wrap at the rect's width
  bool bold = false;
  std::shared_ptr<const Font> font{};  // null: the default font (bold when `bold`)
  std::shared_ptr<const SpriteSheet> sprites{};  // for "<sprite=N>"
  Color outlineColor = Color::Clear();  // alpha 0: no outline
  float outlineWidth = 0;  // pixels
};

// Optional clip rectangle for the items that follow (scroll views, masks).
struct Clip2D {
  glm::vec4 rect{0.0f};
  bool enabled = false;
};

struct DrawItem2D {
  enum class Kind { Quad, Text } kind = Kind::Quad;
  Quad2D quad;
  TextRun2D text;
  Clip2D clip;
};

class Draw2D {
 public:
  static void Quad(const Quad2D& quad);
  static void Rect(glm::vec4 rect, Color color, float cornerRadius = 0);
  static void Text(const TextRun2D& text);
  static void SetClip(glm::vec4 rect);
  static void ClearClip();

  // What was submitted this frame, in order.
  static const std::vector<DrawItem2D>& Items();
  static void Clear();

  // Where a text run's glyphs land (pixels, screen), the same as drawn.
  static TextLayout PlaceText(const TextRun2D& text);
};

}  // namespace engine
