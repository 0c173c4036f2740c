/*
 * Loads a TrueType font, lays out UTF-8 text with inline sprites, and fills a distance-field atlas
 * on demand. Layout() turns text into items, breaks them into lines, then places them using the
 * same metrics that measured them. AtlasEntry() is separate: it rasterises at one fixed size and
 * changes mutable state, even on a const Font.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

struct Font::Impl {
  // `info` keeps a pointer into these bytes, so they must stay unchanged for as long as the font
  // lives.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
  // Maps ascent minus descent to `size`: with 1900 and -500 font units, size 24 gives a scale of
  // 0.01.
  float ScaleFor(float size) const { return stbtt_ScaleForPixelHeight(&info, size); }
};

namespace {
constexpr int kAtlasSize = 1024;
constexpr std::uint32_t kReplacement = 0xFFFD;
}  // namespace

// Needs i < s.size(). The lead byte gives the number of continuation bytes, each adding six bits:
// C3 A9 has one, so 3 << 6 | 0x29 gives U+00E9.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) return kReplacement;
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so decoding resumes there. The lead byte already was, so
    // callers' loops still advance.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

std::shared_ptr<const Font> Font::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path, "", "", "cannot open font file");
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  f->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const unsigned char* d = f->impl_->data.data();
  // Files too short to hold a font header are refused before stb_truetype reads them.
  int offset = f->impl_->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(d, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d, offset))
    throw ContentError(path, "", "", "not a TrueType font");
  stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
  f->atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize);
  return f;
}

std::shared_ptr<const Font> Font::Default(bool bold) {
  static std::shared_ptr<const Font> regular, boldFont;
  auto& slot = bold ? boldFont : regular;
  // If loading throws, the slot stays empty and the next call tries again.
  if (!slot)
    slot = LoadFile(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                         : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return slot;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

float Font::Ascent(float size) const { return static_cast<float>(impl_->ascent) * impl_->ScaleFor(size); }
// Font units count upward from the baseline, so descent is normally negative there and is negated
// here.
float Font::Descent(float size) const { return static_cast<float>(-impl_->descent) * impl_->ScaleFor(size); }
float Font::LineHeight(float size) const {
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->ScaleFor(size);
}

GlyphMetrics Font::Glyph(std::uint32_t codepoint, float size) const {
  GlyphMetrics g;
  float scale = impl_->ScaleFor(size);
  int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
  // Index 0 means the font lacks the character; U+FFFD stands in for it, except for a space.
  if (glyph == 0 && codepoint != ' ') glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(kReplacement));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &lsb);
  g.advance = static_cast<float>(advance) * scale;
  int x0, y0, x1, y1;
  if (!stbtt_IsGlyphEmpty(&impl_->info, glyph) && stbtt_GetGlyphBox(&impl_->info, glyph, &x0, &y0, &x1, &y1)) {
    g.empty = false;
    // Flips y from up to down: a top edge of 1500 units at scale 0.01 becomes -15, which is 15
    // pixels above the baseline.
    g.offset = {static_cast<float>(x0) * scale, -static_cast<float>(y1) * scale};
    g.size = {static_cast<float>(x1 - x0) * scale, static_cast<float>(y1 - y0) * scale};
  }
  return g;
}

float Font::Kerning(std::uint32_t left, std::uint32_t right, float size) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
         impl_->ScaleFor(size);
}

namespace {

// One laid-out item before line breaking.
struct Item {
  // 0 for a sprite, so tests on cp alone never take a sprite for a space.
  std::uint32_t cp = 0;
  int sprite = -1;
  bool newline = false;
};

// A well-formed sprite tag becomes one item. A malformed one falls through and its '<' is decoded
// as ordinary text.
std::vector<Item> Tokenise(std::string_view text) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<' && text.substr(i, 8) == "<sprite=") {
      std::size_t close = text.find('>', i);
      if (close != std::string_view::npos && close > i + 8) {
        std::string_view digits = text.substr(i + 8, close - i - 8);
        bool numeric = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Six digits at most keep std::stoi within int range; a longer number is shown as text.
        if (numeric && digits.size() <= 6) {
          items.push_back({0, std::stoi(std::string(digits)), false});
          i = close + 1;
          continue;
        }
      }
    }
    std::uint32_t cp = NextCodepoint(text, i);
    // Dropping '\r' makes "\r\n" a single line break.
    if (cp == '\r') continue;
    items.push_back({cp, -1, cp == '\n'});
  }
  return items;
}

}  // namespace

TextLayout Font::Layout(std::string_view text, float size, float maxWidth, const SpriteSheet* sprites) const {
  TextLayout out;
  std::vector<Item> items = Tokenise(text);
  const float lineHeight = LineHeight(size), ascent = Ascent(size), em = Ascent(size) + Descent(size);

  // Sprites are scaled to the em height and keep their shape: a 64x32 cell at em 20 is 40 wide.
  // Without a usable cell the room is square.
  auto spriteWidth = [&](int index) {
    if (sprites && sprites->Has(index)) {
      glm::vec4 r = sprites->cells[static_cast<std::size_t>(index)];
      if (r.w > 0) return em * r.z / r.w;
    }
    return em;
  };
  // Kerning applies only between two characters on the same line; callers pass null for the first
  // item. The placement loop below must add the same amounts, or lines would break at widths other
  // than those drawn.
  auto advanceOf = [&](const Item& it, const Item* prev) {
    if (it.sprite >= 0) return spriteWidth(it.sprite) + em * 0.1f;
    float a = Glyph(it.cp, size).advance;
    if (prev && prev->sprite < 0 && !prev->newline) a += Kerning(prev->cp, it.cp, size);
    return a;
  };

  // Break into lines: explicit newlines, then greedy wrapping at spaces.
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // [begin, end) into items
  std::size_t begin = 0;
  float width = 0;
  std::size_t lastSpace = std::string::npos;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].newline) {
      lines.push_back({begin, i});
      begin = i + 1;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    float a = advanceOf(items[i], i > begin ? &items[i - 1] : nullptr);
    // A space never starts a new line but hangs over the edge. Requiring i > begin leaves an item
    // wider than maxWidth on a line of its own instead of emitting empty lines.
    if (maxWidth > 0 && width + a > maxWidth && i > begin && items[i].cp != ' ') {
      // With items 10 wide and maxWidth 45, "aa bb" overflows at the second b: the line ends
      // before the space, and the next starts at the first b. Without a usable space the word
      // itself is split.
      if (lastSpace != std::string::npos && lastSpace > begin) {
        lines.push_back({begin, lastSpace});
        begin = lastSpace + 1;
      } else {
        lines.push_back({begin, i});
        begin = i;
      }
      // Items already passed move to the new line, so their width is measured again, with no
      // kerning before the first.
      width = 0;
      for (std::size_t k = begin; k < i; ++k) width += advanceOf(items[k], k > begin ? &items[k - 1] : nullptr);
      lastSpace = std::string::npos;
      a = advanceOf(items[i], i > begin ? &items[i - 1] : nullptr);
    }
    if (items[i].cp == ' ' && items[i].sprite < 0) lastSpace = i;
    width += a;
  }
  // Added even when empty: empty text has one line's height, and a final newline adds another
  // line.
  lines.push_back({begin, items.size()});

  for (std::size_t l = 0; l < lines.size(); ++l) {
    float pen = 0, baseline = static_cast<float>(l) * lineHeight + ascent;
    for (std::size_t i = lines[l].first; i < lines[l].second; ++i) {
      const Item& it = items[i];
      const Item* prev = i > lines[l].first ? &items[i - 1] : nullptr;
      if (it.sprite >= 0) {
        float w = spriteWidth(it.sprite);
        // Centres the sprite in the line: with line height 28 and em 24 it starts 2 pixels below
        // the line's top.
        out.glyphs.push_back({{pen, baseline - ascent + (lineHeight - em) * 0.5f, w, em}, 0, it.sprite, static_cast<int>(l)});
        pen += w + em * 0.1f;
        continue;
      }
      if (prev && prev->sprite < 0) pen += Kerning(prev->cp, it.cp, size);
      GlyphMetrics g = Glyph(it.cp, size);
      // Empty glyphs produce no entry and only move the pen.
      if (!g.empty)
        out.glyphs.push_back({{pen + g.offset.x, baseline + g.offset.y, g.size.x, g.size.y}, it.cp, -1, static_cast<int>(l)});
      pen += g.advance;
    }
    // Trailing spaces do not count toward the width used for alignment.
    float w = pen;
    // The space at a wrap is already outside the range; this removes further ones, such as those
    // before a newline.
    for (std::size_t i = lines[l].second; i > lines[l].first && items[i - 1].cp == ' ' && items[i - 1].sprite < 0; --i)
      w -= Glyph(' ', size).advance;
    out.lineWidths.push_back(std::max(0.0f, w));
    out.size.x = std::max(out.size.x, w);
  }
  out.size.y = static_cast<float>(lines.size()) * lineHeight;
  return out;
}

// Does the full layout and keeps only its size, with no wrapping and no sheet, so even wide sprite
// cells count as square.
glm::vec2 Font::Measure(std::string_view text, float size) const { return Layout(text, size).size; }

// Entries without an image are cached too, so a full atlas warns once per character. Returned
// references stay valid as the map grows, since unordered_map does not move its elements.
const Font::AtlasGlyph& Font::AtlasEntry(std::uint32_t codepoint) const {
  if (auto it = atlasGlyphs_.find(codepoint); it != atlasGlyphs_.end()) return it->second;
  AtlasGlyph entry;
  const float scale = impl_->ScaleFor(kAtlasGlyphSize);
  int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
  if (glyph == 0) glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(kReplacement));
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The distance field spreads over kAtlasPadding pixels either side of the
  // outline; 128 is the edge, so shaders can draw any size and outlines.
  unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, scale, glyph, kAtlasPadding, 128,
                                         128.0f / static_cast<float>(kAtlasPadding), &w, &h, &xoff, &yoff);
  // Null when the glyph has no outline. The field changes by 128 / 5 = 25.6 per pixel, reaching 0
  // five pixels outside the edge.
  if (sdf) {
    // Glyphs fill rows from left to right with a one pixel gap. At penX_ 1000 a 30 pixel glyph
    // would need 1031 of 1024, so a new row starts below the tallest glyph of the current one.
    if (penX_ + w + 1 > kAtlasSize) {
      penX_ = 1;
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize) {
      Log::Warningf("font atlas is full; glyph U+{:04X} is not drawn", codepoint);
    } else {
      auto& px = atlas_->Pixels();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Four bytes per pixel, row by row: pixel (1, 1) starts at byte 4100. Colour is white
          // and alpha holds the distance.
          std::size_t o = (static_cast<std::size_t>(penY_ + y) * kAtlasSize + static_cast<std::size_t>(penX_ + x)) * 4;
          px[o] = px[o + 1] = px[o + 2] = 255;
          px[o + 3] = sdf[y * w + x];
        }
      entry.empty = false;
      entry.uv = {static_cast<float>(penX_) / kAtlasSize, static_cast<float>(penY_) / kAtlasSize,
                  static_cast<float>(penX_ + w) / kAtlasSize, static_cast<float>(penY_ + h) / kAtlasSize};
      GlyphMetrics box = Glyph(codepoint, kAtlasGlyphSize);
      // About -5 on both axes, because the bitmap begins a padding's width outside the glyph box.
      // For text of size 20, offset and size are halved.
      entry.offset = {static_cast<float>(xoff) - box.offset.x, static_cast<float>(yoff) - box.offset.y};
      entry.size = {static_cast<float>(w), static_cast<float>(h)};
      penX_ += w + 1;
      rowHeight_ = std::max(rowHeight_, h);
    }
    stbtt_FreeSDF(sdf, nullptr);
  }
  return atlasGlyphs_.emplace(codepoint, entry).first->second;
}

}  // namespace engine
