// Frame time of a race-like picture on the machine's own GL (software on
// machines without a GPU): a track of ~100 pieces, 6 racers of 6 primitives,
// blob shadows, a particle effect and the HUD with name tags, at 720x1280
// offscreen. Reports the median and 99th percentile frame, and the CPU time
// of the whole process per frame (the software renderer's threads included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Color;
using engine::PrimitiveMesh;

// Each call makes a new material. Pieces that are meant to share one must be given the same
// pointer, as the track pieces are.
std::shared_ptr<const engine::Material> Mat(Color c) {
  return std::make_shared<engine::Material>(engine::ShaderKind::Lit, c);
}

// Position and scale are local: relative to the parent if there is one, otherwise to the world.
// The renderer is returned so that callers can go on to adjust its material or transform.
engine::MeshRenderer* Prim(engine::Engine& e, PrimitiveMesh kind, glm::vec3 pos, glm::vec3 scale,
                           std::shared_ptr<const engine::Material> m, engine::Transform* parent = nullptr,
                           bool shadow = false) {
  engine::GameObject* o = e.CreateObject("Piece", parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = kind;
  r->sharedMaterials = {std::move(m)};
  r->blobShadow = shadow;
  return r;
}

// Handles to what the frame loop moves and the HUD reads. The transforms belong to the engine's
// objects, so a Level is usable only while its engine lives.
struct Level {
  std::vector<engine::Transform*> racers;
  engine::Transform* camera = nullptr;
  std::shared_ptr<engine::SpriteSheet> flags;
};

Level BuildLevel(engine::Engine& e) {
  Level level;
  auto* cam = e.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  level.camera = &cam->transform();
  auto* sun = e.CreateObject("Sun");
  sun->transform().SetRotation(engine::EulerDegrees({50, -30, 0}));
  sun->AddComponent<engine::Light>();
  e.CreateObject("Look")->AddComponent<engine::RenderSettings>();

  // Slightly below zero because the tops of the road slabs lie at y = 0; at the same height the
  // two surfaces would flicker.
  Prim(e, PrimitiveMesh::Plane, {0, -0.01f, 150}, {600, 1, 600}, Mat({0.45f, 0.8f, 0.35f, 1}));
  // 100 track pieces: road slabs, side walls, posts, ramps and a few blocks.
  auto road = Mat({0.62f, 0.66f, 0.78f, 1}), wall = Mat({1, 1, 1, 1}), post = Mat({0.2f, 0.5f, 1, 1}),
       ramp = Mat({1, 0.55f, 0.1f, 1}), block = Mat({0.95f, 0.2f, 0.3f, 1});
  // Twenty segments of five pieces each, from z = 0 to 285 in steps of 15, the length of a slab.
  // Even segments get a ramp and odd ones a block. All hundred pieces use just the five materials
  // above.
  for (int i = 0; i < 20; ++i) {
    float z = static_cast<float>(i) * 15.0f;
    Prim(e, PrimitiveMesh::Box, {0, -0.1f, z}, {10, 0.2f, 15}, road);
    Prim(e, PrimitiveMesh::Box, {-5.3f, 0.4f, z}, {0.6f, 0.8f, 15}, wall, nullptr, false);
    Prim(e, PrimitiveMesh::Box, {5.3f, 0.4f, z}, {0.6f, 0.8f, 15}, wall, nullptr, false);
    Prim(e, PrimitiveMesh::Cylinder, {-5.3f, 1.2f, z}, {0.5f, 1.6f, 0.5f}, post, nullptr, true);
    if (i % 2 == 0) Prim(e, PrimitiveMesh::Wedge, {2.5f, 0.4f, z + 5}, {3, 0.8f, 3}, ramp, nullptr, true);
    else Prim(e, PrimitiveMesh::Box, {-2, 0.75f, z + 5}, {1.5f, 1.5f, 1.5f}, block, nullptr, true);
  }
  const Color bodies[] = {{1, 0.35f, 0.2f, 1}, {0.2f, 0.6f, 1, 1}, {1, 0.85f, 0.1f, 1},
                          {0.6f, 0.3f, 0.95f, 1}, {0.2f, 0.85f, 0.4f, 1}, {1, 0.4f, 0.7f, 1}};
  auto tyre = Mat({0.12f, 0.12f, 0.14f, 1}), glass = Mat({0.2f, 0.25f, 0.35f, 1});
  for (int i = 0; i < 6; ++i) {
    auto* root = e.CreateObject("Racer");
    // Two rows of three: racer 4 has column 1 and row 1, so it starts at x = 0, z = 9.
    root->transform().SetPosition({-3.0f + static_cast<float>(i % 3) * 3.0f, 0, 4.0f + static_cast<float>(i / 3) * 5});
    // The body gets a material of its own because its colours are set per racer below. Glass and
    // tyres look alike on all racers and share theirs.
    auto* body = Prim(e, PrimitiveMesh::Box, {0, 0.45f, 0}, {1.1f, 0.5f, 2}, Mat(Color::White()), &root->transform(), true);
    body->GetMaterial(0).SetColor("_Color1", bodies[i]);
    body->GetMaterial(0).SetColor("_Color2", Color::White());
    Prim(e, PrimitiveMesh::Box, {0, 0.85f, -0.15f}, {0.8f, 0.35f, 0.9f}, glass, &root->transform());
    // Four wheels. A cylinder stands along y, so the turn by 90 degrees about z lays it on its
    // side with its axis across the car.
    for (float x : {-0.55f, 0.55f})
      for (float z : {-0.65f, 0.65f})
        Prim(e, PrimitiveMesh::Cylinder, {x, 0.25f, z}, {0.5f, 0.2f, 0.5f}, tyre, &root->transform())
            ->transform()
            .SetLocalRotation(engine::EulerDegrees({0, 0, 90}));
    level.racers.push_back(&root->transform());
  }
  auto* fx = e.CreateObject("Boost");
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->rateOverTime = 80;
  ps->startColor = {1, 0.9f, 0.3f, 1};
  ps->Play();
  // The effect rides on racer 0, the one the camera follows. The racers must already exist at this
  // point.
  fx->transform().SetParent(level.racers[0], false);

  // Ten different cells, of which the name tags use the first six, picked by racer index.
  std::vector<engine::SpriteSheet::Stripe> cells;
  for (int i = 0; i < 10; ++i)
    cells.push_back({{Color{0.1f * static_cast<float>(i), 0.3f, 0.8f, 1}, Color::White(), Color{0.9f, 0.2f, 0.1f * i, 1}}, i % 2 == 0});
  level.flags = engine::SpriteSheet::Stripes(48, 32, cells);
  return level;
}

// Issues the whole HUD anew on each call; nothing is kept between frames. Rectangles are x, y,
// width and height, laid out for the 720 wide picture: 24 + 672 leaves a margin of 24 on the right
// as well.
void DrawHud(const Level& level, int frame) {
  engine::Draw2D::Rect({24, 24, 672, 110}, {0.1f, 0.15f, 0.3f, 0.75f}, 28);
  engine::TextRun2D title;
  title.text = "LEVEL 12";
  title.rect = {24, 24, 672, 110};
  title.size = 60;
  title.align = engine::TextAlign::Center;
  title.bold = true;
  title.outlineColor = {0, 0, 0.1f, 1};
  title.outlineWidth = 3;
  engine::Draw2D::Text(title);
  engine::Draw2D::Rect({80, 1160, 560, 44}, {1, 1, 1, 0.9f}, 22);
  engine::Quad2D bar;
  // Inset by 4 on every side of the white track above. Both corner radii are half the height,
  // which gives round ends.
  bar.rect = {84, 1164, 552, 36};
  bar.color = {0.2f, 0.85f, 0.3f, 1};
  bar.cornerRadius = 18;
  bar.fill = engine::FillMethod::Horizontal;
  // The bar fills over 100 frames and starts again: frame 250 shows it half full.
  bar.fillAmount = static_cast<float>(frame % 100) / 100.0f;
  engine::Draw2D::Quad(bar);
  static const char* names[] = {"You", "Ava", "Kenji", "Marta", "Olu", "Priya"};
  engine::Camera* cam = engine::Camera::Main();
  for (std::size_t i = 0; i < level.racers.size(); ++i) {
    // The tag is anchored 1.8 above the racer's origin, clear of the roof.
    glm::vec3 p = cam->WorldToScreenPoint(level.racers[i]->position() + glm::vec3(0, 1.8f, 0));
    // A point behind the camera has no usable screen position. It does happen here: racers that
    // start over at the beginning of the track fall behind the camera.
    if (p.z <= 0) continue;
    engine::TextRun2D tag;
    // The index in the sprite markup picks the flag from tag.sprites. The names array has to hold
    // at least as many entries as there are racers.
    tag.text = "<sprite=" + std::to_string(i) + "> " + names[i];
    // A 240 x 40 box centred on the point: for (360, 500) it starts at (240, 480).
    tag.rect = {p.x - 120, p.y - 20, 240, 40};
    tag.size = 26;
    tag.align = engine::TextAlign::Center;
    tag.sprites = level.flags;
    tag.outlineColor = {0, 0, 0, 0.8f};
    tag.outlineWidth = 2;
    engine::Draw2D::Text(tag);
  }
  // The radius is half the side, so this square is drawn as a disc.
  engine::Draw2D::Rect({600, 150, 96, 96}, {1, 1, 1, 0.85f}, 48);
}

// The HUD draws in the frame's late hook, as the UI does.
struct HudDrawer : engine::Component {
  // Not owned, and read without a check on every late frame, so it must be set before the first
  // frame.
  const Level* level = nullptr;
  int frame = 0;
  void OnLateFrame() override { DrawHud(*level, ++frame); }
};

void RenderRaceFrame(benchmark::State& state) {
  // The last argument 0 keeps a value already set in the environment, so a run can choose another
  // video driver. It has to come before the window is opened.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Engine eng;
  eng.SetFixedFrameTime(1.0f / 60.0f);
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  const int msaa = static_cast<int>(state.range(0));
  // Without a context the run is reported as skipped with the reason, and nothing of the scene is
  // built.
  if (!rs.Open({.width = 720, .height = 1280, .vsync = false, .msaa = msaa})) {
    state.SkipWithError(("no GL context: " + rs.LastError()).c_str());
    return;
  }
  Level level = BuildLevel(eng);
  // The HUD keeps the address of this local, so no frame may run once it is out of scope.
  eng.CreateObject("Hud")->AddComponent<HudDrawer>()->level = &level;
  std::vector<double> ms;
  int frame = 0;
  // One complete frame: move the racers, place the camera, run the engine, then wait in Finish.
  // The wait is inside so that a sample includes the rendering and not just the issuing of
  // commands.
  auto step = [&] {
    ++frame;
    for (std::size_t i = 0; i < level.racers.size(); ++i) {
      glm::vec3 p = level.racers[i]->position();
      // Racer 0 advances 0.25 per frame and racer 5 0.35, so the field spreads out and the visible
      // set changes. Past 280 they start over at 4, which keeps them on the road.
      p.z += 0.25f + 0.02f * static_cast<float>(i);
      if (p.z > 280) p.z = 4;
      // Computed from the column instead of added to the old x, so the sway stays within 1 of the
      // lane's centre. The index shifts the phase so that they do not swing together.
      p.x = -3.0f + static_cast<float>(i % 3) * 3.0f + std::sin(static_cast<float>(frame) * 0.03f + static_cast<float>(i));
      level.racers[i]->SetPosition(p);
    }
    // Read after the racers have moved, so the camera does not trail by a frame.
    glm::vec3 lead = level.racers[0]->position();
    level.camera->SetPosition(lead + glm::vec3(0, 6, -10));
    level.camera->SetRotation(engine::EulerDegrees({18, 0, 0}));
    eng.Frame();
    rs.Finish();
  };
  for (int i = 0; i < 30; ++i) step();  // warm-up: atlas glyphs, buffers
  // CPU time of the whole process, the software renderer's threads included:
  // the work per frame, less disturbed by other load on the machine.
  auto processCpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
  };
  // Taken after the warm-up, so that only the measured frames count.
  const double cpu0 = processCpu();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    auto t1 = std::chrono::steady_clock::now();
    // The samples are kept one by one because percentiles cannot be had from a total.
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  if (const char* shot = std::getenv("RENDER_BENCH_SHOT")) rs.Screenshot(shot);
  // Summed over all threads, so it can be larger than the frame time.
  state.counters["work_ms"] = (processCpu() - cpu0) / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  // Expects sorted samples. With 600 of them, 0.5 picks index 300 and 0.99 index 594; the clamp
  // matters for a q of 1, which would point just past the end.
  auto pct = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))]; };
  state.counters["median_ms"] = pct(0.5);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["draws"] = rs.Stats().drawCalls;
  state.counters["instances"] = rs.Stats().instances;
  state.counters["glyphs"] = rs.Stats().glyphs;
}
// The argument is the multisampling count (0: none, the default).
BENCHMARK(RenderRaceFrame)->Name("Render/RaceFrame720x1280")->Arg(0)->Arg(4)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
