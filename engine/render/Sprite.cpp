#include "engine/render/Sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

// Coverage of a pixel by a shape from its signed distance (pixels, negative
// inside): a one-pixel soft edge, which is all the anti-aliasing a UI needs.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Folds the point into one quadrant and measures from the centre of the corner circle. In a 100 x
// 40 rectangle with radius 10, the point (50, 1) gives qx = -40 and qy = 9, so the result is 9 -
// 10 = -1: one pixel inside the top edge.
float RoundedRectDistance(float px, float py, float w, float h, float r) {
  float hx = w * 0.5f, hy = h * 0.5f;
  // A radius beyond half the shorter side would make the inner box negative; capped, it yields a
  // pill shape.
  r = std::min({r, hx, hy});
  float qx = std::abs(px - hx) - (hx - r), qy = std::abs(py - hy) - (hy - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

template <class Distance>
std::shared_ptr<Texture> FromCoverage(int w, int h, Color color, Distance distanceAt) {
  return std::make_shared<Texture>(w, h, [w, h, color, distanceAt = std::move(distanceAt)](Texture& t) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color c = color;
        c.a *= Coverage(distanceAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        t.SetPixel(x, y, c);
      }
  });
}
}  // namespace

// Sizes below 1 are raised to 1, so later code can divide by width or height and clamp to the last
// pixel. The zero fill is transparent black.
Texture::Texture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

namespace {
// Pictures not painted yet, oldest first.
std::mutex g_waitingLock;
std::vector<const Texture*>& Waiting() {
  static auto* waiting = new std::vector<const Texture*>();
  return *waiting;
}
void StopWaiting(const Texture* t) {
  std::lock_guard<std::mutex> hold(g_waitingLock);
  std::vector<const Texture*>& w = Waiting();
  if (auto it = std::find(w.rbegin(), w.rend(), t); it != w.rend()) w.erase(std::next(it).base());
}
}  // namespace

Texture::Texture(int width, int height, std::function<void(Texture&)> paint)
    : width_(std::max(1, width)), height_(std::max(1, height)), paint_(std::move(paint)) {
  if (!paint_) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    return;
  }
  std::lock_guard<std::mutex> hold(g_waitingLock);
  Waiting().push_back(this);
}

void Texture::PaintWaiting() {
  for (;;) {
    const Texture* next = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_waitingLock);
      if (Waiting().empty()) return;
      next = Waiting().front();
    }
    next->Paint();  // takes it off the list
  }
}

void Texture::PaintNow() const {
  StopWaiting(this);
  const std::function<void(Texture&)> paint = std::move(paint_);
  paint_ = nullptr;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
  Texture& self = const_cast<Texture&>(*this);
  const std::uint64_t version = version_;
  paint(self);
  self.version_ = version;
}

Texture::~Texture() {
  if (paint_) StopWaiting(this);
  auto& live = LiveGpuContexts();
  if (gpuHandle && std::find(live.begin(), live.end(), gpuContext) != live.end())
    ReleasedGpuHandles().emplace_back(gpuContext, gpuHandle);
}

std::vector<std::uint64_t>& LiveGpuContexts() {
  // Allocated once and never deleted, so a texture destroyed during static teardown can still
  // consult the list. The released list below follows the same rule.
  static auto* live = new std::vector<std::uint64_t>();
  return *live;
}

Texture::Texture(const Texture& other)
    : smooth(other.smooth), width_(other.width_), height_(other.height_), pixels_(other.Pixels()) {}

std::vector<std::pair<std::uint64_t, std::uint32_t>>& ReleasedGpuHandles() {
  static auto* released = new std::vector<std::pair<std::uint64_t, std::uint32_t>>();
  return *released;
}

Color Texture::GetPixel(int x, int y) const {
  Paint();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Paint();
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  version_ = NextVersion();
}

std::uint64_t Texture::NextVersion() {
  static std::uint64_t counter = 0;
  return ++counter;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
  const std::string full = Assets::ResolvePath(path);
  // Read whole (a regular file, of a content file's size at most), then the
  // header alone: a small file can claim a picture of gigabytes.
  const std::string bytes = Assets::ReadResolvedFile(full, path);
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
  int w = 0, h = 0, n = 0;
  auto fail = [&](const std::string& what) { throw ContentError(path, "", "", "cannot read image: " + what); };
  if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
    const char* why = stbi_failure_reason();
    fail(why ? why : "unknown error");
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
    fail(std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " + std::to_string(kMaxSide) + " a side");
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    fail(why ? why : "unknown error");
  }
  auto t = std::make_shared<Texture>(w, h);
  std::copy(pixels, pixels + static_cast<std::size_t>(w) * h * 4, t->Pixels().begin());
  stbi_image_free(pixels);
  return t;
}

std::shared_ptr<Texture> Texture::Circle(int size, Color color) {
  float r = static_cast<float>(size) * 0.5f;
  return FromCoverage(size, size, color, [r](float x, float y) { return std::hypot(x - r, y - r) - r; });
}

std::shared_ptr<Texture> Texture::RoundedRect(int width, int height, float radius, Color color) {
  float w = static_cast<float>(width), h = static_cast<float>(height);
  return FromCoverage(width, height, color,
                      [=](float x, float y) { return RoundedRectDistance(x, y, w, h, radius); });
}

// The distance is taken from a circle in the middle of the band, so the outer edge touches the
// image side. Size 64 with thickness 4 gives r = 32 and half = 2: the centre line lies at 30 and
// the band runs from 28 to 32. Half is at least 0.5, keeping a thin ring one pixel wide.
std::shared_ptr<Texture> Texture::Ring(int size, float thickness, Color color) {
  float r = static_cast<float>(size) * 0.5f, half = std::max(0.5f, thickness * 0.5f);
  return FromCoverage(size, size, color, [=](float x, float y) {
    return std::abs(std::hypot(x - r, y - r) - (r - half)) - half;
  });
}

namespace {
// Signed distance to a convex or star polygon by testing inside-ness with the
// even-odd rule and measuring to the nearest edge.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  float d = 1e9f;
  bool inside = false;
  // j trails i by one and starts at the last vertex, so the closing edge is included.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    glm::vec2 a = poly[j], b = poly[i], e = b - a, w = p - a;
    // Projects the point onto the edge's line and clamps to its ends, so past a corner the
    // distance is to the corner itself. Two equal neighbouring vertices would divide by zero here.
    float t = std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::length(w - e * t));
    // Counts the edges crossed by a ray running toward +x. A horizontal edge fails the first test,
    // so the division by b.y - a.y is never by zero, and a vertex shared by two edges is not
    // counted twice.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
  }
  return inside ? -d : d;
}
}  // namespace

std::shared_ptr<Texture> Texture::Star(int size, Color color) {
  float r = static_cast<float>(size) * 0.5f;
  std::vector<glm::vec2> poly;
  for (int i = 0; i < 10; ++i) {
    float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
    float radius = (i % 2 == 0 ? r - 1 : (r - 1) * 0.45f);
    poly.push_back({r + std::cos(a) * radius, r * 1.06f + std::sin(a) * radius});
  }
  return FromCoverage(size, size, color, [poly](float x, float y) { return PolygonDistance({x, y}, poly); });
}

std::shared_ptr<Texture> Texture::Triangle(int size, Color color) {
  float s = static_cast<float>(size);
  std::vector<glm::vec2> poly = {{s * 0.5f, 1}, {s - 1, s - 1}, {1, s - 1}};
  return FromCoverage(size, size, color, [poly](float x, float y) { return PolygonDistance({x, y}, poly); });
}

std::shared_ptr<Texture> Texture::SoftDot(int size) {
  return std::make_shared<Texture>(size, size, [size](Texture& t) {
    float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
        float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        t.SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
      }
  });
}

std::shared_ptr<Texture> Texture::Stripes(int width, int height, const std::vector<Color>& colors, bool vertical) {
  if (colors.empty()) return std::make_shared<Texture>(width, height);
  return std::make_shared<Texture>(width, height, [colors, vertical](Texture& t) {
    int n = static_cast<int>(colors.size());
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) {
        // In 64 bits: many bands times a wide picture overflow an int.
        const long long band = vertical ? static_cast<long long>(x) * n / t.Width() : static_cast<long long>(y) * n / t.Height();
        t.SetPixel(x, y, colors[static_cast<std::size_t>(band)]);
      }
  });
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color) {
  return std::make_shared<Texture>(width, height, [color](Texture& t) {
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) t.SetPixel(x, y, color);
  });
}

Sprite::Sprite(std::shared_ptr<const Texture> tex, glm::vec4 r) : texture(std::move(tex)), rect(r) {}

// Covers the whole image; with a null texture the rectangle keeps its default.
Sprite::Sprite(std::shared_ptr<const Texture> tex) : texture(std::move(tex)) {
  if (texture) rect = {0, 0, texture->Width(), texture->Height()};
}

// Turns x, y, width, height in pixels into two corners in 0..1. A rectangle (32, 16, 32, 16) in a
// 128 x 64 texture gives (0.25, 0.25, 0.5, 0.5).
glm::vec4 Sprite::UV() const {
  if (!texture) return {0, 0, 1, 1};
  float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

Sprite SpriteSheet::Cell(int index) const {
  if (!Has(index))
    throw ArgumentOutOfRangeError("sprite " + std::to_string(index) + " is not in a sheet of " +
                                      std::to_string(Count()),
                                  "index");
  // The cell shares the sheet's texture and differs only in its rectangle, so taking one copies no
  // pixels.
  return Sprite(texture, cells[static_cast<std::size_t>(index)]);
}

std::shared_ptr<SpriteSheet> SpriteSheet::Stripes(int cellWidth, int cellHeight, const std::vector<Stripe>& cells) {
  auto sheet = std::make_shared<SpriteSheet>();
  // Cells side by side with a one-pixel gap so filtering never bleeds a
  // neighbour's colour into a flag's edge.
  const long long wide = static_cast<long long>(cells.size()) * (static_cast<long long>(cellWidth) + 2);
  if (cellWidth < 1 || cellHeight < 1 || wide > Texture::kMaxSide || cellHeight + 2 > Texture::kMaxSide)
    throw ArgumentOutOfRangeError(std::to_string(cells.size()) + " cells of " + std::to_string(cellWidth) + "x" +
                                      std::to_string(cellHeight) + " pixels make a sheet larger than " +
                                      std::to_string(Texture::kMaxSide) + " pixels a side",
                                  "cells");
  const int n = static_cast<int>(cells.size());
  std::vector<std::shared_ptr<const Texture>> pictures;
  for (int i = 0; i < n; ++i) {
    pictures.push_back(Texture::Stripes(cellWidth, cellHeight, cells[static_cast<std::size_t>(i)].colors,
                                        cells[static_cast<std::size_t>(i)].vertical));
    sheet->cells.push_back({i * (cellWidth + 2) + 1, 1, cellWidth, cellHeight});
  }
  sheet->texture = std::make_shared<Texture>(
      std::max(1, n * (cellWidth + 2)), cellHeight + 2, [pictures, cellWidth, cellHeight](Texture& tex) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
          const int ox = static_cast<int>(i) * (cellWidth + 2) + 1;
          for (int y = -1; y <= cellHeight; ++y)
            for (int x = -1; x <= cellWidth; ++x) tex.SetPixel(ox + x, 1 + y, pictures[i]->GetPixel(x, y));
        }
      });
  return sheet;
}

// ---- assets --------------------------------------------------------------------

namespace {

// Generated images are small; a size from content is held to what a texture
// may sensibly be, not allocated whatever it says.
glm::ivec2 ReadSize(const Json& j, ReadContext& c) {
  constexpr float kMaxSide = 4096.0f;
  glm::vec2 v;
  // A single number means a square.
  if (j.is_number()) {
    FieldCodec<float>::Read(v.x, j, c);
    v.y = v.x;
  } else {
    FieldCodec<glm::vec2>::Read(v, j, c);
  }
  // Written as a negated "all in range" so that NaN fails too. It must come before the casts,
  // because converting an out-of-range float to int is undefined. Fractions are cut off: 64.9
  // becomes 64.
  if (!(v.x >= 1.0f && v.y >= 1.0f && v.x <= kMaxSide && v.y <= kMaxSide)) c.Fail("expected a size from 1 to 4096");
  return {static_cast<int>(v.x), static_cast<int>(v.y)};
}

// Declared ahead because layered pictures and this function call each other.
std::shared_ptr<Texture> GeneratedTexture(const Json& json, ReadContext& c);

// Straight-alpha "over": `src` (tinted) on top of what `dst` holds.
Color Over(Color dst, Color src) {
  // Colours are weighted by their share of the final alpha. Half-opaque over half-opaque gives a =
  // 0.75, of which the source has two thirds and the destination one third.
  const float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return Color::Clear();
  auto mix = [&](float d, float s) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {mix(dst.r, src.r), mix(dst.g, src.g), mix(dst.b, src.b), a};
}

// Bilinear sample of a sprite's rectangle at (u, v) in 0..1; transparent
// outside it.
Color Sample(const Texture& t, glm::vec4 rect, float u, float v) {
  if (u < 0 || v < 0 || u > 1 || v > 1) return Color::Clear();
  // Pixel centres lie at half coordinates, hence the shift. In a rectangle 8 wide starting at 0, u
  // = 0.5 gives x = 3.5, an even mix of pixels 3 and 4.
  const float x = rect.x + u * rect.z - 0.5f, y = rect.y + v * rect.w - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Neighbours are clamped to the rectangle rather than the texture, so a cell cut from a sheet
  // does not pick up colour from the cell beside it.
  const int minX = static_cast<int>(rect.x), minY = static_cast<int>(rect.y);
  const int maxX = static_cast<int>(rect.x + rect.z) - 1, maxY = static_cast<int>(rect.y + rect.w) - 1;
  auto at = [&](int px, int py) { return t.GetPixel(std::clamp(px, minX, maxX), std::clamp(py, minY, maxY)); };
  Color a = at(x0, y0), b = at(x0 + 1, y0), cc = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  auto lerp = [](Color p, Color q, float f) {
    return Color{p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, p.a + (q.a - p.a) * f};
  };
  return lerp(lerp(a, b, fx), lerp(cc, d, fx), fy);
}

// A picture painted from layers, bottom first: generated shapes or other
// sprites, each stretched into its rectangle and turned about its centre.
//   {"generate": "layers", "size": [128, 128], "layers": [
//     {"shape": "circle", "color": "#f5b400", "rect": [0, 0, 128, 128]},
//     {"shape": "roundedRect", "radius": 6, "color": "#fff", "rect": [40, 20, 48, 88], "rotation": 20},
//     {"sprite": "sprites/Coin.json", "rect": [8, 8, 40, 40], "color": [1, 1, 1, 0.5]}]}
void PaintLayer(Texture& out, glm::ivec2 size, const Texture& source, glm::vec4 from, glm::vec4 rect, float rotation,
                Color tint);

std::shared_ptr<Texture> LayeredTexture(const Json& json, glm::ivec2 size, ReadContext& c) {
  c.field = "layers";
  if (!json.contains("layers") || !json["layers"].is_array() || json["layers"].empty())
    c.Fail("expected a non-empty list of layers");
  // A sprite that shows itself, directly or through others, would never end.
  static int depth = 0;
  if (depth >= 8) c.Fail("layers nest more than 8 deep (does a sprite contain itself?)");
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
  } nesting;
  struct Layer {
    std::shared_ptr<const Texture> source;
    glm::vec4 from, rect;
    float rotation;
    Color tint;
  };
  std::vector<Layer> painted;
  const Json& layers = json["layers"];
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::string where = "layers[" + std::to_string(i) + "]";
    const Json& l = layers[i];
    c.field = where;
    if (!l.is_object() || (l.contains("shape") == l.contains("sprite")))
      c.Fail("expected {\"shape\": ...} or {\"sprite\": \"sprites/....json\"} with a \"rect\"");
    glm::vec4 rect{0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
    if (l.contains("rect")) {
      c.field = where + ".rect";
      FieldCodec<glm::vec4>::Read(rect, l["rect"], c);
      // Off the picture is clipped; far off would overflow the pixel walk.
      const float reach = static_cast<float>(2 * Texture::kMaxSide);
      if (!(rect.z > 0 && rect.w > 0 && rect.z <= Texture::kMaxSide && rect.w <= Texture::kMaxSide))
        c.Fail("width and height must be 1..4096 pixels");
      if (!(std::abs(rect.x) <= reach && std::abs(rect.y) <= reach)) c.Fail("x and y must be -8192..8192 pixels");
    }
    float rotation = 0;
    if (l.contains("rotation")) {
      c.field = where + ".rotation";
      FieldCodec<float>::Read(rotation, l["rotation"], c);
      if (!std::isfinite(rotation)) c.Fail("expected a finite angle in degrees");
    }
    Color tint = Color::White();
    std::shared_ptr<const Texture> source;
    glm::vec4 from;
    if (l.contains("sprite")) {
      c.field = where + ".sprite";
      std::shared_ptr<const Sprite> sprite;
      FieldCodec<std::shared_ptr<const Sprite>>::Read(sprite, l["sprite"], c);
      if (!sprite || !sprite->texture) c.Fail("no such sprite");
      source = sprite->texture;
      from = sprite->rect;
      if (l.contains("color")) {
        c.field = where + ".color";
        FieldCodec<Color>::Read(tint, l["color"], c);
      }
    } else {
      Json shape = l;
      shape.erase("rect");
      shape.erase("rotation");
      shape["generate"] = shape["shape"];
      shape.erase("shape");
      if (!shape.contains("size")) shape["size"] = {std::lround(rect.z), std::lround(rect.w)};
      ReadContext inner = c;
      inner.field.clear();
      const std::string file = c.file;
      inner.file = file + " (" + where + ")";
      source = GeneratedTexture(shape, inner);
      from = {0, 0, static_cast<float>(source->Width()), static_cast<float>(source->Height())};
    }
    painted.push_back({std::move(source), from, rect, rotation, tint});
  }
  return std::make_shared<Texture>(size.x, size.y, [size, painted = std::move(painted)](Texture& out) {
    for (const Layer& layer : painted) PaintLayer(out, size, *layer.source, layer.from, layer.rect, layer.rotation, layer.tint);
  });
}

// One layer of a layered picture: `from` (a rectangle of `source`) stretched
// into `rect` of `out`, turned by `rotation` degrees about its centre.
void PaintLayer(Texture& out, glm::ivec2 size, const Texture& source, glm::vec4 from, glm::vec4 rect, float rotation,
                Color tint) {
  std::vector<std::uint8_t>& dst = out.Pixels();
  auto blend = [&](int x, int y, Color src) {
    src = {src.r * tint.r, src.g * tint.g, src.b * tint.b, src.a * tint.a};
    if (src.a <= 0) return;
    std::uint8_t* p = &dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4];
    const Color mixed = Over({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}, src);
    p[0] = ToByte(mixed.r);
    p[1] = ToByte(mixed.g);
    p[2] = ToByte(mixed.b);
    p[3] = ToByte(mixed.a);
  };
  // Most layers are shapes made at their rectangle's size and not turned:
  // pixel for pixel, no sampling.
  const bool exact = rotation == 0 && from == glm::vec4(0, 0, rect.z, rect.w) && rect.x == std::floor(rect.x) &&
                     rect.y == std::floor(rect.y);
  if (exact) {
    const std::vector<std::uint8_t>& px = source.Pixels();
    const int rx = static_cast<int>(rect.x), ry = static_cast<int>(rect.y), w = source.Width();
    for (int y = std::max(0, ry); y < std::min(size.y, ry + source.Height()); ++y)
      for (int x = std::max(0, rx); x < std::min(size.x, rx + w); ++x) {
        const std::uint8_t* q = &px[(static_cast<std::size_t>(y - ry) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x - rx)) * 4];
        if (q[3] != 0) blend(x, y, {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f});
      }
    return;
  }
  // Every pixel of the turned rectangle's bounds, mapped back into the layer.
  const glm::vec2 centre{rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
  const float rad = glm::radians(rotation), cs = std::cos(rad), sn = std::sin(rad);
  const float ex = (std::abs(cs) * rect.z + std::abs(sn) * rect.w) * 0.5f + 1;
  const float ey = (std::abs(sn) * rect.z + std::abs(cs) * rect.w) * 0.5f + 1;
  const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - ex)));
  const int x1 = std::min(size.x - 1, static_cast<int>(std::ceil(centre.x + ex)));
  const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - ey)));
  const int y1 = std::min(size.y - 1, static_cast<int>(std::ceil(centre.y + ey)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 d = glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre;
      // Screen y runs down, so a positive angle turns clockwise on screen.
      const glm::vec2 local{cs * d.x + sn * d.y, -sn * d.x + cs * d.y};
      const Color src = Sample(source, from, local.x / rect.z + 0.5f, local.y / rect.w + 0.5f);
      if (src.a > 0) blend(x, y, src);
    }
}

// Pixel art drawn in text: one string per row, one character per pixel,
// each character a colour of the palette; characters outside the palette
// are transparent. Every pixel becomes a square of `scale` pixels.
std::shared_ptr<Texture> PixelArt(const Json& json, ReadContext& c) {
  c.field = "rows";
  std::vector<std::string> rows;
  if (json.contains("rows")) FieldCodec<std::vector<std::string>>::Read(rows, json["rows"], c);
  std::size_t width = 0;
  for (const std::string& r : rows) width = std::max(width, r.size());
  if (rows.empty() || width == 0) c.Fail("pixels need at least one row of pixels");
  const auto side = static_cast<std::size_t>(Texture::kMaxSide);
  if (width > side || rows.size() > side)
    c.Fail(std::to_string(rows.size()) + " rows of up to " + std::to_string(width) +
           " characters; the image must be at most 4096 pixels a side");
  c.field = "palette";
  if (!json.contains("palette") || !json["palette"].is_object()) c.Fail("expected {\"#\": \"#rrggbb\", ...}");
  std::map<char, Color> palette;
  for (auto it = json["palette"].begin(); it != json["palette"].end(); ++it) {
    c.field = "palette." + it.key();
    if (it.key().size() != 1) c.Fail("a palette key is one character");
    FieldCodec<Color>::Read(palette[it.key()[0]], *it, c);
  }
  int scale = 1;
  if (json.contains("scale")) {
    c.field = "scale";
    FieldCodec<int>::Read(scale, json["scale"], c);
    if (scale < 1 || scale > 64) c.Fail("scale must be 1..64");
  }
  const int w = static_cast<int>(width) * scale, h = static_cast<int>(rows.size()) * scale;
  c.field = "rows";
  if (w > Texture::kMaxSide || h > Texture::kMaxSide)
    c.Fail(std::to_string(w) + "x" + std::to_string(h) + " pixels at scale " + std::to_string(scale) +
           "; the image must be at most 4096 pixels a side");
  return std::make_shared<Texture>(w, h, [w, h, scale, rows = std::move(rows), palette = std::move(palette)](Texture& t) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::string& row = rows[static_cast<std::size_t>(y / scale)];
        const auto col = static_cast<std::size_t>(x / scale);
        if (col >= row.size()) continue;
        auto found = palette.find(row[col]);
        if (found != palette.end()) t.SetPixel(x, y, found->second);
      }
  });
}

std::shared_ptr<Texture> GeneratedTexture(const Json& json, ReadContext& c) {
  c.field = "generate";
  std::string kind;
  FieldCodec<std::string>::Read(kind, json["generate"], c);
  glm::ivec2 size{64, 64};
  if (json.contains("size")) {
    c.field = "size";
    size = ReadSize(json["size"], c);
    if (size.x <= 0 || size.y <= 0 || size.x > 4096 || size.y > 4096) c.Fail("size must be 1..4096 pixels");
  }
  Color color = Color::White();
  if (json.contains("color")) {
    c.field = "color";
    FieldCodec<Color>::Read(color, json["color"], c);
  }
  if (kind == "circle") return Texture::Circle(size.x, color);
  if (kind == "star") return Texture::Star(size.x, color);
  if (kind == "triangle") return Texture::Triangle(size.x, color);
  if (kind == "ring") {
    float thickness = 4;
    if (json.contains("thickness")) {
      c.field = "thickness";
      FieldCodec<float>::Read(thickness, json["thickness"], c);
    }
    return Texture::Ring(size.x, thickness, color);
  }
  if (kind == "softDot") return Texture::SoftDot(size.x);
  if (kind == "solid") return Texture::Solid(size.x, size.y, color);
  if (kind == "roundedRect") {
    float radius = 8;
    if (json.contains("radius")) {
      c.field = "radius";
      FieldCodec<float>::Read(radius, json["radius"], c);
    }
    return Texture::RoundedRect(size.x, size.y, radius, color);
  }
  if (kind == "stripes") {
    c.field = "colors";
    std::vector<Color> colors;
    if (json.contains("colors")) FieldCodec<std::vector<Color>>::Read(colors, json["colors"], c);
    if (colors.empty()) c.Fail("stripes need at least one colour");
    if (colors.size() > static_cast<std::size_t>(Texture::kMaxSide)) c.Fail("at most 4096 colours (one a pixel)");
    bool vertical = true;
    if (json.contains("vertical")) {
      c.field = "vertical";
      FieldCodec<bool>::Read(vertical, json["vertical"], c);
    }
    return Texture::Stripes(size.x, size.y, colors, vertical);
  }
  if (kind == "layers") return LayeredTexture(json, size, c);
  if (kind == "pixels") return PixelArt(json, c);
  c.field = "generate";
  c.Fail("unknown generated image '" + kind +
         "' (circle, ring, star, triangle, softDot, solid, roundedRect, stripes, layers, pixels)");
}

// A sprite's or a cell's rectangle lies in its texture: a rectangle outside
// (or of 1e30) has no pixels to show, and its numbers overflow the walks
// that sample it.
void CheckCell(glm::vec4 r, const Texture& t, ReadContext& c) {
  const float w = static_cast<float>(t.Width()), h = static_cast<float>(t.Height());
  if (!(r.x >= 0 && r.y >= 0 && r.z > 0 && r.w > 0 && r.x + r.z <= w && r.y + r.w <= h))
    c.Fail("[x, y, width, height] must lie inside the " + std::to_string(t.Width()) + "x" +
           std::to_string(t.Height()) + " texture, width and height above 0");
}

std::shared_ptr<const Texture> TextureOf(const Json& json, ReadContext& c) {
  // When both keys are present, "generate" wins and the file is not read.
  if (json.contains("generate")) return GeneratedTexture(json, c);
  c.field = "texture";
  if (!json.contains("texture")) c.Fail("expected \"texture\": \"path.png\" or \"generate\"");
  std::string path;
  FieldCodec<std::string>::Read(path, json["texture"], c);
  try {
    return Texture::LoadFile(Assets::ContentPath(path));
  } catch (const ContentError& e) {
    // Reported again through this context so the error names the describing file and its field as
    // well as the image.
    c.Fail(e.what());
  }
}

}  // namespace

std::shared_ptr<Sprite> LoadSprite(const Json& json, const std::string& path) {
  ReadContext c;
  c.file = path;
  if (!json.is_object()) c.Fail("expected a sprite object");
  auto s = std::make_shared<Sprite>(TextureOf(json, c));
  if (json.contains("rect")) {
    c.field = "rect";
    FieldCodec<glm::vec4>::Read(s->rect, json["rect"], c);
    CheckCell(s->rect, *s->texture, c);
  }
  if (json.contains("border")) {
    c.field = "border";
    FieldCodec<glm::vec4>::Read(s->border, json["border"], c);
    const glm::vec4 b = s->border;
    for (float e : {b.x, b.y, b.z, b.w})
      if (!(e >= 0 && e <= Texture::kMaxSide)) c.Fail("each border must be 0..4096 pixels");
  }
  if (json.contains("smooth")) {
    c.field = "smooth";
    bool smooth = true;
    FieldCodec<bool>::Read(smooth, json["smooth"], c);
    std::const_pointer_cast<Texture>(s->texture)->smooth = smooth;
  }
  return s;
}

std::shared_ptr<SpriteSheet> LoadSpriteSheet(const Json& json, const std::string& path) {
  ReadContext c;
  c.file = path;
  if (!json.is_object()) c.Fail("expected a sprite sheet object");
  if (json.contains("generate") && json["generate"] == "stripes" && json.contains("cells")) {
    glm::ivec2 cell{48, 32};
    if (json.contains("cellSize")) {
      c.field = "cellSize";
      cell = ReadSize(json["cellSize"], c);
      if (cell.x <= 0 || cell.y <= 0 || cell.x > 1024 || cell.y > 1024) c.Fail("cellSize must be 1..1024 pixels");
    }
    const Json& cells = json["cells"];
    c.field = "cells";
    if (!cells.is_array() || cells.empty()) c.Fail("expected a non-empty list of cells");
    // One row of cells: its width is the sheet's.
    const long long wide = static_cast<long long>(cells.size()) * (cell.x + 2);
    if (wide > Texture::kMaxSide)
      c.Fail(std::to_string(cells.size()) + " cells of " + std::to_string(cell.x) + " pixels make a sheet " +
             std::to_string(wide) + " pixels wide; at most 4096");
    std::vector<SpriteSheet::Stripe> stripes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      c.field = "cells[" + std::to_string(i) + "]";
      const Json& e = cells[i];
      if (!e.is_object() || !e.contains("colors")) c.Fail("expected {\"colors\": [...], \"vertical\": true}");
      SpriteSheet::Stripe s;
      FieldCodec<std::vector<Color>>::Read(s.colors, e["colors"], c);
      if (s.colors.empty()) c.Fail("a cell needs at least one colour");
      if (e.contains("vertical")) FieldCodec<bool>::Read(s.vertical, e["vertical"], c);
      stripes.push_back(std::move(s));
    }
    return SpriteSheet::Stripes(cell.x, cell.y, stripes);
  }
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->texture = TextureOf(json, c);
  if (json.contains("cells")) {
    c.field = "cells";
    if (json["cells"].is_array() && json["cells"].size() > static_cast<std::size_t>(SpriteSheet::kMaxCells))
      c.Fail("at most 4096 cells");
    FieldCodec<std::vector<glm::vec4>>::Read(sheet->cells, json["cells"], c);
    for (std::size_t i = 0; i < sheet->cells.size(); ++i) {
      c.field = "cells[" + std::to_string(i) + "]";
      CheckCell(sheet->cells[i], *sheet->texture, c);
    }
  } else if (json.contains("grid")) {
    c.field = "grid";
    glm::ivec2 grid = ReadSize(json["grid"], c);
    if (grid.x <= 0 || grid.y <= 0) c.Fail("grid needs at least one column and row");
    if (grid.x > sheet->texture->Width() || grid.y > sheet->texture->Height() ||
        static_cast<long long>(grid.x) * grid.y > SpriteSheet::kMaxCells)
      c.Fail("at most 4096 cells of at least a pixel each");
    float w = static_cast<float>(sheet->texture->Width()) / static_cast<float>(grid.x);
    float h = static_cast<float>(sheet->texture->Height()) / static_cast<float>(grid.y);
    for (int y = 0; y < grid.y; ++y)
      for (int x = 0; x < grid.x; ++x) sheet->cells.push_back({x * w, y * h, w, h});
  } else {
    c.field = "cells";
    c.Fail("expected \"cells\": [[x, y, w, h], ...] or \"grid\": [columns, rows]");
  }
  return sheet;
}

namespace {
// The value itself carries nothing; initialising it runs the registration during static
// initialisation.
const bool registered = [] {
  Assets::RegisterLoader<Sprite>(LoadSprite);
  Assets::RegisterLoader<SpriteSheet>(LoadSpriteSheet);
  return true;
}();
}  // namespace

}  // namespace engine
