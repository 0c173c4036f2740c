#pragma once
// A text label in its rectangle. The text may carry "<sprite=N>" to show
// glyph N of `spriteSheet` inline, as tall as the font's em and as wide as
// the cell's shape (a flag before a racer's name, a coin before a counter);
// without a sheet it keeps a square's room, so layout does not shift when
// the sheet arrives. Lines break at "\n", and with `wrap` at
// the rectangle's width.
//
//   {"type": "UiLabel", "text": "<sprite=3> Mika", "fontSize": 40,
//    "alignment": "center", "spriteSheet": "sprites/flags.json"}
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextMarkup.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

enum class UiTextAlign { Left, Center, Right };
enum class UiTextVerticalAlign { Top, Middle, Bottom };

template <>
struct EnumNames<UiTextAlign> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, UiTextAlign> values[] = {
      {"left", UiTextAlign::Left}, {"center", UiTextAlign::Center}, {"right", UiTextAlign::Right}};
};
template <>
struct EnumNames<UiTextVerticalAlign> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, UiTextVerticalAlign> values[] = {
      {"top", UiTextVerticalAlign::Top}, {"middle", UiTextVerticalAlign::Middle}, {"bottom", UiTextVerticalAlign::Bottom}};
};

class UiLabel : public UiGraphic {
 public:
  UiLabel() { raycastTarget = false; }  // text rarely should swallow a press meant for what is under it

  float fontSize = 36.0f;  // canvas units
  UiTextAlign alignment = UiTextAlign::Left;
  UiTextVerticalAlign verticalAlignment = UiTextVerticalAlign::Middle;
  bool wrap = false;
  bool bold = false;
  Color outlineColor = Color::Clear();
  float outlineWidth = 0.0f;  // canvas units
  std::shared_ptr<const SpriteSheet> spriteSheet;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  // A TrueType file under the content folder; empty: the default font.
  const std::string& FontFile() const { return fontFile_; }
  void SetFontFile(std::string path);
  std::shared_ptr<const Font> GetFont() const;

  // The text's runs (literal text, inline sprites, line breaks).
  std::vector<MarkupRun> Runs() const { return ParseMarkup(text_); }
  // The room the text takes at fontSize, canvas units (wrapped at the
  // rectangle's width with `wrap`).
  glm::vec2 PreferredSize() const;

  void Paint(UiPainter& painter) const override;
  void OnCreate() override;

  // The longest text content may give a label: a few screens of it. A
  // longer one (it draws at seconds a frame) is refused by the check and by
  // every load.
  static constexpr std::size_t kMaxTextLength = 10000;
  void CheckLimits(const ReportSetting& report) const;

  static void Describe(TypeBuilder<UiLabel>& t);

 private:
  void CheckSprites();
  std::string text_;
  std::string fontFile_;
  mutable std::shared_ptr<const Font> font_;  // loaded from fontFile_
  mutable bool fontFailed_ = false;
};

}  // namespace engine
