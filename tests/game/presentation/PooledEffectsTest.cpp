// The race's effects and shots come from pools: a copy used, given back and
// handed out again must look and move as a copy built afresh beside it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/LayerNames.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/race/RaceFixture.h"
#include "game/track/Projectile.h"

namespace racetest {
namespace {

std::string V(glm::vec3 v) { return fmt::format("({:.3f} {:.3f} {:.3f})", v.x, v.y, v.z); }

// What can be seen of a copy, its positions taken from where it was put.
std::string Look(engine::GameObject& o, glm::vec3 origin) {
  std::string s;
  std::vector<engine::GameObject*> all{&o};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (engine::Transform* c : all[i]->transform().children()) all.push_back(&c->gameObject());
  for (engine::GameObject* g : all) {
    s += fmt::format("{} {} at {}\n", g->Name(), g->ActiveInHierarchy() ? "on" : "off",
                     V(g->transform().position() - origin));
    for (const auto& c : g->Components()) {
      if (auto* p = dynamic_cast<engine::ParticleSystem*>(c.get())) {
        s += fmt::format("  particles {} playing {}\n", p->ParticleCount(), p->IsPlaying());
        for (const engine::Particle& q : p->Particles())
          s += fmt::format("    {} size {:.3f}\n", V(p->WorldPosition(q) - origin), p->SizeOf(q));
      } else if (auto* rb = dynamic_cast<engine::Rigidbody*>(c.get())) {
        s += fmt::format("  body at {} moving {} spinning {}\n", V(rb->position() - origin), V(rb->velocity()),
                         V(rb->angularVelocity()));
      } else if (auto* col = dynamic_cast<engine::Collider*>(c.get())) {
        s += fmt::format("  collider on a body {} box {} {}\n", col->attachedRigidbody() != nullptr,
                         V(col->bounds().center - origin), V(col->bounds().extents));
      } else if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get())) {
        s += fmt::format("  drawn {} bounds {}\n", r->IsVisible(), V(r->WorldBounds().center - origin));
      }
    }
  }
  return s;
}

class PooledEffectsTest : public RaceTest {
 protected:
  PooledEffectsTest() { engine::content::LoadLayerSettings("layers.json"); }  // the shell's layer

  // The copy as it comes out and six frames on, launched if it is a shot.
  std::string Watch(engine::GameObject& o, glm::vec3 origin) {
    if (auto* p = o.GetComponent<Projectile>()) p->Shoot(o.transform().forward());
    std::string seen = Look(o, origin);
    eng.RunFrames(6);
    return seen + "six frames on:\n" + Look(o, origin);
  }
};

TEST_F(PooledEffectsTest, AReusedCopyLooksAndMovesAsANewOne) {
  const char* templates[] = {"templates/fx/Explosion.json",      "templates/fx/CrashSparks.json",
                             "templates/fx/BoostBurst.json",     "templates/fx/ObstacleDebris.json",
                             "templates/fx/WallDust.json",       "templates/fx/SwapPuff.json",
                             "templates/CoinSparkle.json",       "templates/projectiles/Shell.json"};
  const glm::quat turned = engine::EulerDegrees({0, 40, 0});
  for (const char* path : templates) {
    SCOPED_TRACE(path);
    auto tmpl = engine::ObjectTemplate::Load(path);
    const glm::vec3 here(3, 5, 7);
    // Built afresh, alone, then destroyed: what a copy should be.
    engine::GameObject* fresh = eng.Spawn(*tmpl, here, turned);
    const std::string expected = Watch(*fresh, here);
    eng.Destroy(fresh);
    eng.FlushDestruction();

    // A use that leaves its marks: flown, spun, half burnt out.
    engine::GameObject* used = engine::ObjectPools::Take(tmpl, here + glm::vec3(4, 0, 0), glm::quat(1, 0, 0, 0));
    if (auto* rb = used->GetComponent<engine::Rigidbody>()) {
      rb->SetVelocity({3, 4, 5});
      rb->SetAngularVelocity({1, 2, 3});
    }
    eng.RunFrames(8);
    eng.Destroy(used);
    eng.FlushDestruction();

    engine::GameObject* reused = engine::ObjectPools::Take(tmpl, here, turned);
    ASSERT_EQ(reused, used) << "the parked copy comes out again";
    EXPECT_EQ(Watch(*reused, here), expected);
    eng.Destroy(reused);
    eng.FlushDestruction();
  }
}

}  // namespace
}  // namespace racetest
