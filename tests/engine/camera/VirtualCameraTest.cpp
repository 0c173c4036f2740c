#include "CameraFixture.h"

#include <cmath>

#include "engine/core/Input.h"

using cameratest::CameraFixture;
using engine::FollowSpace;
using engine::VirtualCamera;

namespace {

using VirtualCameraTest = CameraFixture;

TEST_F(VirtualCameraTest, FollowStartsInPlaceThenLagsAndConverges) {
  engine::GameObject* car = eng.CreateObject("Car");
  VirtualCamera* chase = Shot("Chase", 10, {50, 50, 50});
  chase->follow = &car->transform();
  chase->followOffset = {0, 2, -5};
  chase->followDamping = glm::vec3(0.5f, 0.5f, 0.0f);  // z rigid
  eng.Frame();
  EXPECT_EQ(chase->transform().position(), glm::vec3(0, 2, -5));  // no flight in from where it was placed

  car->transform().SetPosition({10, 0, 10});
  eng.Frame();
  EXPECT_NEAR(chase->transform().position().x, 10 * (1 - std::exp(-0.02f / 0.5f)), 1e-4f);
  EXPECT_FLOAT_EQ(chase->transform().position().z, 5.0f);
  EXPECT_EQ(Position(), chase->transform().position());  // the brain shows it the same frame
  eng.RunFor(0.48f);  // 0.5 s after the move: 63 % of the gap closed
  EXPECT_NEAR(chase->transform().position().x, 10 * (1 - std::exp(-1.0f)), 1e-3f);
  eng.RunFor(6.0f);
  EXPECT_NEAR(glm::length(chase->transform().position() - glm::vec3(10, 2, 5)), 0.0f, 1e-4f);

  // Switched off and on again, it starts in place once more.
  chase->gameObject().SetActive(false);
  car->transform().SetPosition({-40, 0, 0});
  eng.Frame();
  chase->gameObject().SetActive(true);
  eng.Frame();
  EXPECT_EQ(chase->transform().position(), glm::vec3(-40, 2, -5));
}

TEST_F(VirtualCameraTest, OffsetSpacesAndAim) {
  engine::GameObject* car = eng.CreateObject("Car");
  car->transform().SetPosition({0, 0, 100});
  // Heading 90 degrees (toward +x) and nose up 30 degrees.
  car->transform().SetRotation(engine::EulerDegrees({-30, 90, 0}));
  struct Case {
    FollowSpace space;
    glm::vec3 expected;
  } cases[] = {
      {FollowSpace::World, {0, 2, 95}},
      {FollowSpace::TargetHeading, {-5, 2, 100}},
      {FollowSpace::Target, car->transform().TransformPoint({0, 2, -5})},
  };
  for (auto& c : cases) {
    VirtualCamera* v = Shot("Cam", 10, {0, 0, 0});
    v->follow = &car->transform();
    v->followSpace = c.space;
    v->followOffset = {0, 2, -5};
    eng.Frame();
    EXPECT_NEAR(glm::length(v->transform().position() - c.expected), 0.0f, 1e-4f) << int(c.space);
    v->gameObject().SetActive(false);
  }

  // Aim: looks along its +z at the target, damped after the first frame.
  VirtualCamera* v = Shot("Aim", 10, {0, 0, 0});
  v->lookAt = &car->transform();
  v->lookAtOffset = {0, 1, 0};
  v->aimDamping = 0.3f;
  eng.Frame();
  glm::vec3 forward = v->transform().rotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(0, 1, 100))), 1.0f, 1e-5f);
  car->transform().SetPosition({100, 0, 0});
  eng.Frame();
  forward = v->transform().rotation() * glm::vec3(0, 0, 1);
  EXPECT_GT(forward.z, 0.9f);  // still turning
  eng.RunFor(3.0f);
  forward = v->transform().rotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(100, 1, 0))), 1.0f, 1e-4f);
  EXPECT_NEAR((v->transform().rotation() * glm::vec3(1, 0, 0)).y, 0.0f, 1e-4f);  // no roll
}

TEST_F(VirtualCameraTest, AConfinedCameraStaysInItsBoxHoweverItIsCarriedAndStillAims) {
  engine::GameObject* car = eng.CreateObject("Car");
  car->transform().SetPosition({4, 0, 50});
  // Carried by the racer, as the end-of-level shot is, a little to its right and ahead.
  VirtualCamera* v = Shot("End", 10, {7, 3, 58});
  v->transform().SetParent(&car->transform(), true);
  v->lookAt = &car->transform();
  v->confine = true;
  v->confineMin = {-5, 1.5f, -1e6f};
  v->confineMax = {5, 40, 1e6f};
  eng.Frame();
  EXPECT_EQ(Position(), glm::vec3(5, 3, 58)) << "kept over the road";
  glm::vec3 forward = brain->transform().forward();
  EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(-1, -3, -8))), 1.0f, 1e-4f) << "aimed from where it is shown";
  car->transform().SetPosition({-4, 0, 80});
  eng.Frame();
  EXPECT_EQ(Position(), glm::vec3(-1, 3, 88)) << "inside the box, back on the offset it is carried at";
  car->transform().SetPosition({0, -5, 80});
  eng.Frame();
  EXPECT_EQ(Position().y, 1.5f) << "never below its floor";
}

TEST_F(VirtualCameraTest, TargetGroupSitsAtTheWeightedAverageAndCamerasSeeItThatFrame) {
  // The camera exists before the group, so its late frame comes first.
  VirtualCamera* v = Shot("Framing", 10, {0, 0, 0});
  engine::GameObject* groupObject = eng.CreateObject("Group");
  auto* group = groupObject->AddComponent<engine::TargetGroup>();
  v->follow = &groupObject->transform();
  v->followOffset = {0, 0, -10};

  auto* a = &eng.CreateObject("A")->transform();
  auto* b = &eng.CreateObject("B")->transform();
  auto* c = &eng.CreateObject("C")->transform();
  a->SetPosition({0, 0, 0});
  b->SetPosition({6, 0, 0});
  c->SetPosition({100, 0, 0});
  EXPECT_TRUE(group->AddMember(a, 1, 0.5f));
  EXPECT_TRUE(group->AddMember(b, 2, 1));
  EXPECT_FALSE(group->AddMember(b, 5, 5));  // already a member
  EXPECT_TRUE(group->AddMember(c, 0, 0));   // weightless: not in the average
  EXPECT_EQ(group->Center(), glm::vec3(4, 0, 0));
  EXPECT_FLOAT_EQ(group->BoundingRadius(), 4.5f);  // A: 4 away plus its 0.5

  eng.Frame();
  EXPECT_EQ(groupObject->transform().position(), glm::vec3(4, 0, 0));
  EXPECT_EQ(v->transform().position(), glm::vec3(4, 0, -10));

  b->SetPosition({9, 0, 0});
  eng.Frame();
  EXPECT_EQ(v->transform().position(), glm::vec3(6, 0, -10));  // this frame's average, not last frame's

  eng.Destroy(&b->gameObject());
  eng.Frame();
  eng.Frame();
  EXPECT_EQ(groupObject->transform().position(), glm::vec3(0, 0, 0));  // a destroyed member drops out
  EXPECT_TRUE(group->RemoveMember(a));
  EXPECT_FALSE(group->RemoveMember(a));
  EXPECT_TRUE(group->IsEmpty());
  groupObject->transform().SetPosition({7, 7, 7});
  eng.Frame();
  EXPECT_EQ(groupObject->transform().position(), glm::vec3(7, 7, 7));  // empty: stays put
  EXPECT_EQ(group->BoundingRadius(), 0.0f);
}

}  // namespace

namespace {

// A framing shot backs off along its offset until the whole group fits the
// lens, and no nearer than its offset when the group is small.
TEST_F(VirtualCameraTest, AFramingShotBacksOffUntilTheGroupFits) {
  engine::Input::SetScreenSize(540, 960);
  VirtualCamera* v = Shot("Finish Shot", 10, {0, 0, 0});
  engine::GameObject* groupObject = eng.CreateObject("Finishers");
  auto* group = groupObject->AddComponent<engine::TargetGroup>();
  v->follow = &groupObject->transform();
  v->lookAt = &groupObject->transform();
  v->followOffset = {0, 3, 4};  // 5 long
  v->frameGroup = true;
  v->framePadding = 1.0f;
  v->fieldOfView = 60;
  auto* a = &eng.CreateObject("A")->transform();
  auto* b = &eng.CreateObject("B")->transform();
  a->SetPosition({0, 0, 0});
  b->SetPosition({0, 0, 0.5f});
  group->AddMember(a, 1, 0.5f);
  group->AddMember(b, 1, 0.5f);
  eng.Frame();
  EXPECT_NEAR(glm::length(v->transform().position() - group->Center()), 5.0f, 1e-3f) << "small group: the offset";

  b->SetPosition({0, 0, 20});  // centre at z 10, radius 10.5
  eng.Frame();
  const float across = std::tan(glm::radians(30.0f)) * 540.0f / 960.0f;  // a portrait lens is narrow across
  const glm::vec3 from = v->transform().position() - group->Center();
  EXPECT_NEAR(glm::length(from), 10.5f / across, 1e-2f);
  EXPECT_NEAR(from.y / from.z, 3.0f / 4.0f, 1e-4f) << "along the offset";

  v->maxFrameDistance = 12;
  eng.Frame();
  EXPECT_NEAR(glm::length(v->transform().position() - group->Center()), 12.0f, 1e-3f) << "never farther than the cap";
  v->frameGroup = false;
  eng.Frame();
  EXPECT_NEAR(glm::length(v->transform().position() - group->Center()), 5.0f, 1e-3f);
}

}  // namespace
