// Still pieces are drawn from what their grid cell made of them once, not
// looked at one by one each frame; whatever a piece can change without
// leaving its cell must still show. Each case: the scene settled and then
// changed, against the same scene built changed and drawn at once (every
// piece new, so walked one by one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "TestScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneIndex.h"
#include "support/RequireGl.h"

namespace {

using Change = std::function<void(rendertest::Scene&)>;

// The picture of the test scene after `change`, made once everything stood
// still long enough to be merged (settled) or at the first frame.
struct Drawn {
  std::shared_ptr<engine::Texture> pixels;
  int merged = 0;  // instances drawn from merged cells
};

Drawn Draw(const Change& change, bool settled, bool& noGl) {
  engine::Engine engine;
  engine.SetFixedFrameTime(0.02f);
  auto& rs = engine.Subsystem<engine::RenderSystem>();
  if (!rs.Open({.width = 360, .height = 640, .vsync = false})) {
    noGl = true;
    return {};
  }
  rendertest::Scene scene = rendertest::Build(engine);
  scene.sparks->gameObject().SetActive(false);  // never still
  if (settled)
    for (int i = 0; i < engine::SceneIndex::kSettleFrames + 2; ++i) engine.Frame();
  change(scene);
  engine.Frame();
  Drawn drawn{rs.ReadPixels(), rs.Stats().merged};
  engine::Input::Reset();
  return drawn;
}

long Differing(const engine::Texture& a, const engine::Texture& b) {
  long n = 0;
  for (std::size_t i = 0; i < a.Pixels().size(); ++i) n += a.Pixels()[i] != b.Pixels()[i];
  return n;
}

TEST(SceneBatchTest, ChangesToMergedPiecesShowAsOnAFreshScene) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  constexpr int kHidden = 9;
  struct Case {
    const char* what;
    Change change;
  } cases[] = {
      {"nothing", [](rendertest::Scene&) {}},
      {"recoloured through its own material",
       [](rendertest::Scene& s) { s.redBox->GetMaterial(0).SetColor("_Color", {0.1f, 0.9f, 0.2f, 1}); }},
      {"made see-through", [](rendertest::Scene& s) { s.redBox->GetMaterial(0).SetColor("_Color", {1, 0.2f, 0.2f, 0.4f}); }},
      {"another shared material", [](rendertest::Scene& s) { s.redBox->SetSharedMaterial(0, rendertest::Mat({0.2f, 0.2f, 1, 1})); }},
      {"put on a layer the camera leaves out",
       [](rendertest::Scene& s) {
         s.camera->cullingMask &= ~(1 << kHidden);
         s.redBox->gameObject().SetLayer(kHidden);
       }},
      {"switched off", [](rendertest::Scene& s) { s.redBox->gameObject().SetActive(false); }},
      {"renderer disabled", [](rendertest::Scene& s) { s.redBox->SetEnabled(false); }},
      {"not visible", [](rendertest::Scene& s) { s.redBox->visible = false; }},
      {"another mesh", [](rendertest::Scene& s) { s.redBox->mesh = engine::PrimitiveMesh::Sphere; }},
      {"moved within its cell", [](rendertest::Scene& s) { s.redBox->transform().SetPosition({-4.5f, 1, 5}); }},
  };
  for (const Case& c : cases) {
    bool noGl = false;
    const Drawn fresh = Draw(c.change, false, noGl);
    if (noGl) RACER_SKIP_WITHOUT_GL("no GL context");
    const Drawn merged = Draw(c.change, true, noGl);
    ASSERT_TRUE(fresh.pixels && merged.pixels);
    EXPECT_EQ(Differing(*fresh.pixels, *merged.pixels), 0) << c.what;
    // Or the comparison would say nothing.
    EXPECT_EQ(fresh.merged, 0) << c.what;
    EXPECT_GT(merged.merged, 20) << c.what;
  }
}

}  // namespace
