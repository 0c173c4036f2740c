#include "engine/ui/UiLabel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UiPainter.h"

namespace engine {

void UiLabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (WasCreated()) CheckSprites();  // content's own text is checked once, at creation
}

void UiLabel::SetFontFile(std::string path) {
  fontFile_ = std::move(path);
  font_.reset();
  // A new path deserves a new attempt, so the earlier failure is forgotten along with the cached
  // font.
  fontFailed_ = false;
}

std::shared_ptr<const Font> UiLabel::GetFont() const {
  if (fontFile_.empty()) return Font::Default(bold);
  // At most one load is tried per path. Without fontFailed_, a bad file would be read and logged
  // again on each paint.
  if (!font_ && !fontFailed_) {
    try {
      font_ = Font::LoadFile(Assets::ContentPath(fontFile_));
    } catch (const ContentError& e) {
      fontFailed_ = true;  // said once; the default font stands in
      Log::Errorf("UiLabel on '{}': {}; using the default font", gameObject().Path(), e.what());
    }
  }
  return font_ ? font_ : Font::Default(bold);
}

// Looks for the first inline sprite the sheet cannot supply and warns about it. Sprites that are
// found go on to the next run; the return is reached only after a warning.
void UiLabel::CheckSprites() {
  for (const MarkupRun& r : ParseMarkup(text_)) {
    if (r.kind != MarkupRun::Kind::Sprite) continue;
    if (!spriteSheet)
      Log::Warningf("UiLabel on '{}': text \"{}\" shows sprite {} but the label has no spriteSheet",
                    gameObject().Path(), text_, r.sprite);
    else if (!spriteSheet->Has(r.sprite))
      Log::Warningf("UiLabel on '{}': text \"{}\" shows sprite {} but the sheet has {} sprites", gameObject().Path(),
                    text_, r.sprite, spriteSheet->Count());
    else
      continue;
    return;  // one line per text is enough
  }
}

glm::vec2 UiLabel::PreferredSize() const {
  if (text_.empty()) return {0.0f, 0.0f};
  float maxWidth = 0.0f;
  // The box already includes the scale, so it is divided out to match fontSize: 300 wide at scale
  // 1.5 wraps at 200. The lower limits prevent division by zero and keep the width above 0, the
  // value passed when wrapping is off.
  if (wrap)
    if (UiRect* r = Rect()) maxWidth = std::max(r->CanvasBox().Size().x / std::max(r->LossyScale().x, 1e-6f), 1.0f);
  return GetFont()->Layout(text_, fontSize, maxWidth, spriteSheet.get()).size;
}

void UiLabel::Paint(UiPainter& painter) const {
  UiRect* r = Rect();
  Color c = DrawColor();
  if (!r || text_.empty() || c.a <= 0.0f) return;
  UiBox box = r->CanvasBox();
  TextRun2D run;
  run.text = text_;
  float scale = r->LossyScale().y;
  // A rectangle scaled to nothing, as at the start of a pop animation, has no text size to draw.
  if (scale <= 0.0f) return;
  run.size = fontSize * scale;
  run.color = c;
  run.align = alignment == UiTextAlign::Left ? TextAlign::Left
              : alignment == UiTextAlign::Center ? TextAlign::Center
                                                  : TextAlign::Right;
  run.middle = verticalAlignment == UiTextVerticalAlign::Middle;
  // Bottom alignment moves the box's top down to fit the text: with the bottom at 100, a preferred
  // height of 30 and scale 2, the top becomes 40. PreferredSize is unscaled, hence the factor.
  if (verticalAlignment == UiTextVerticalAlign::Bottom) box.min.y = box.max.y - PreferredSize().y * scale;
  run.wrap = wrap;
  run.bold = bold;
  run.font = GetFont();
  run.sprites = spriteSheet;
  run.outlineColor = outlineColor;
  run.outlineWidth = outlineWidth * scale;
  painter.Text(box, std::move(run));
}

void UiLabel::OnCreate() {
  CheckSprites();
}

void UiLabel::CheckLimits(const ReportSetting& report) const {
  if (text_.size() > kMaxTextLength)
    report("text", std::to_string(text_.size()) + " characters; at most " + std::to_string(kMaxTextLength));
}

void UiLabel::Describe(TypeBuilder<UiLabel>& t) {
  t.Base("UiGraphic")
      .Validate(&UiLabel::CheckLimits)
      .Field("text", &UiLabel::text_)
      .Field("fontSize", &UiLabel::fontSize)
      .Field("alignment", &UiLabel::alignment)
      .Field("verticalAlignment", &UiLabel::verticalAlignment)
      .Field("wrap", &UiLabel::wrap)
      .Field("bold", &UiLabel::bold)
      .Field("outlineColor", &UiLabel::outlineColor)
      .Field("outlineWidth", &UiLabel::outlineWidth)
      .Field("spriteSheet", &UiLabel::spriteSheet)
      .Field("font", &UiLabel::fontFile_)
      .Method("SetText", &UiLabel::SetText);
}

RACER_REGISTER_COMPONENT(UiLabel);

}  // namespace engine
