// The draw walk's index: still pieces settle into cells, a view test keeps
// the walk to the cells it lets through, and a piece that moves (or whose
// parent moves) is walked every frame again until it settles.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneIndex.h"

namespace {

using engine::MeshRenderer;
using engine::SceneIndex;

class SceneIndexTest : public ::testing::Test {
 protected:
  MeshRenderer* Piece(glm::vec3 at, glm::vec3 size = glm::vec3(1), engine::Transform* parent = nullptr) {
    engine::GameObject* o = eng.CreateObject("Piece", parent);
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalScale(size);
    return o->AddComponent<MeshRenderer>();
  }
  void Settle() {
    for (int i = 0; i < SceneIndex::kSettleFrames; ++i) index.Update();
  }
  // What a walk visits when only cells reaching `x` from..to let it through.
  std::set<const MeshRenderer*> Walk(float from, float to, std::set<const MeshRenderer*>* settled = nullptr) {
    std::set<const MeshRenderer*> seen;
    index.ForEach(glm::vec3(0), 1e6f, [&](glm::vec3 lo, glm::vec3 hi) { return hi.x >= from && lo.x <= to; },
                  [&](const MeshRenderer& r, bool inGrid) {
                    seen.insert(&r);
                    if (inGrid && settled) settled->insert(&r);
                  });
    return seen;
  }

  engine::Engine eng;
  SceneIndex& index = SceneIndex::Get();
};

TEST_F(SceneIndexTest, StillPiecesAreWalkedOnlyWhenTheirCellIsInView) {
  MeshRenderer* near = Piece({5, 0, 5});
  MeshRenderer* far = Piece({500, 0, 5});
  MeshRenderer* ground = Piece({0, 0, 0}, {2000, 1, 2000});  // wider than a cell
  engine::GameObject* racer = eng.CreateObject("Racer");
  MeshRenderer* wheel = Piece({1, 0, 0}, glm::vec3(1), &racer->transform());
  // New pieces are walked whatever the view.
  EXPECT_EQ(Walk(0, 50), (std::set<const MeshRenderer*>{near, far, ground, wheel}));
  Settle();
  std::set<const MeshRenderer*> settled;
  EXPECT_EQ(Walk(0, 50, &settled), (std::set<const MeshRenderer*>{near, ground, wheel}));
  EXPECT_EQ(settled, (std::set<const MeshRenderer*>{near, wheel}));
  EXPECT_EQ(Walk(400, 600), (std::set<const MeshRenderer*>{far, ground}));

  // The far piece moves: walked at once, wherever the view; so is the wheel
  // when its racer moves.
  far->transform().SetPosition({600, 0, 5});
  racer->transform().SetPosition({800, 0, 0});
  index.Update();
  EXPECT_EQ(Walk(-100, -50), (std::set<const MeshRenderer*>{far, ground, wheel}));
  // Settled again, in their new cells.
  Settle();
  EXPECT_EQ(Walk(590, 610), (std::set<const MeshRenderer*>{far, ground}));
  EXPECT_EQ(Walk(790, 810), (std::set<const MeshRenderer*>{wheel, ground}));
  EXPECT_EQ(far->KeptWorldBounds().center.x, 600.0f);

  // Switched off, a piece leaves the walk; back on, it is new again.
  near->gameObject().SetActive(false);
  EXPECT_EQ(Walk(0, 50).count(near), 0u);
  near->gameObject().SetActive(true);
  EXPECT_EQ(Walk(400, 410).count(near), 1u);
  eng.Destroy(&near->gameObject());
  eng.Frame();
  EXPECT_EQ(Walk(0, 1e6f).count(near), 0u);
}

}  // namespace
