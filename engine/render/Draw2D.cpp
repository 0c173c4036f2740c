/*
 * Collects quads and text runs in one shared list, in submission order, each with a copy of the
 * clip then in force. Nearly all access goes through Fresh(), which empties the list once the
 * engine or its frame changes.
 */
#include "engine/render/Draw2D.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
struct List {
  std::vector<DrawItem2D> items;
  Clip2D clip;
  // These defaults equal what Fresh() uses without an engine, so such a list lasts until Clear()
  // or until an engine appears.
  long long frame = -1;
  std::uint64_t engine = 0;
};
List& L() {
  static List l;
  return l;
}
// A new frame starts a new list, whoever draws it (or nobody, headless).
List& Fresh() {
  List& l = L();
  long long frame = -1;
  std::uint64_t engine = 0;
  if (Engine* e = Engine::CurrentOrNull()) {
    frame = e->time().frameCount;
    engine = e->Id();
  }
  // The id is compared too, because two engines can be at the same frame count. The clip resets as
  // well, so it cannot leak into the next frame.
  if (frame != l.frame || engine != l.engine) {
    l.items.clear();
    l.clip = {};
    l.frame = frame;
    l.engine = engine;
  }
  return l;
}
}  // namespace

void Draw2D::Quad(const Quad2D& quad) {
  List& l = Fresh();
  DrawItem2D item;
  item.kind = DrawItem2D::Kind::Quad;
  item.quad = quad;
  item.clip = l.clip;
  l.items.push_back(std::move(item));
}

void Draw2D::Rect(glm::vec4 rect, Color color, float cornerRadius) {
  Quad2D q;
  q.rect = rect;
  q.color = color;
  q.cornerRadius = cornerRadius;
  Quad(q);
}

void Draw2D::Text(const TextRun2D& text) {
  List& l = Fresh();
  DrawItem2D item;
  item.kind = DrawItem2D::Kind::Text;
  item.text = text;
  item.clip = l.clip;
  l.items.push_back(std::move(item));
}

// Replaces the previous clip; nested clips are neither intersected nor restored.
void Draw2D::SetClip(glm::vec4 rect) { Fresh().clip = {rect, true}; }
void Draw2D::ClearClip() { Fresh().clip = {}; }

const std::vector<DrawItem2D>& Draw2D::Items() { return Fresh().items; }

void Draw2D::Clear() {
  L().items.clear();
  L().clip = {};
}

TextLayout Draw2D::PlaceText(const TextRun2D& run) {
  std::shared_ptr<const Font> font = run.font ? run.font : Font::Default(run.bold);
  TextLayout layout = font->Layout(run.text, run.size, run.wrap ? run.rect.z : 0.0f, run.sprites.get());
  float top = run.rect.y;
  // A 40 pixel text in a 100 pixel box moves down 30; taller text overflows equally above and
  // below.
  if (run.middle) top += (run.rect.w - layout.size.y) * 0.5f;
  for (PlacedGlyph& g : layout.glyphs) {
    // Each line is aligned by its own width, not the widest one's.
    float lineWidth = layout.lineWidths[static_cast<std::size_t>(g.line)];
    float left = run.rect.x;
    if (run.align == TextAlign::Center) left += (run.rect.z - lineWidth) * 0.5f;
    if (run.align == TextAlign::Right) left += run.rect.z - lineWidth;
    g.rect.x += left;
    g.rect.y += top;
  }
  return layout;
}

}  // namespace engine
