/*
 * Fills an engine with a fixed scene and draws a fixed HUD, so that rendering tests share the same
 * picture. Build creates the objects through Prim, Mat and Racer and hands back pointers to the
 * few parts a test may want to change. The objects belong to the engine passed in, so those
 * pointers are good only while it and the objects live. DrawHud is separate: it needs no Scene and
 * issues its 2D calls anew each time, in painting order, with panels before what lies on them.
 */
#pragma once
// A small, bright scene: ground, a road, boxes, two racers of primitives, a
// camera, a sun, sky and fog, plus a HUD of rounded panels and text.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace rendertest {

// Makes a new material on each call. To share one between objects, keep the returned pointer and
// pass it on, as is done for the tyres.
inline std::shared_ptr<const engine::Material> Mat(engine::Color c) {
  return std::make_shared<engine::Material>(engine::ShaderKind::Lit, c);
}

// Position and scale are local, so under a parent they are relative to it. The returned renderer
// lives on the new object and is not the caller's to delete.
inline engine::MeshRenderer* Prim(engine::Engine& e, const char* name, engine::PrimitiveMesh kind, glm::vec3 pos,
                                  glm::vec3 scale, std::shared_ptr<const engine::Material> m,
                                  engine::Transform* parent = nullptr) {
  engine::GameObject* o = e.CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = kind;
  r->sharedMaterials = {std::move(m)};
  return r;
}

// Plain pointers that own nothing. They are null until Build fills them in.
struct Scene {
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* redBox = nullptr;    // left of the road, near
  engine::MeshRenderer* racerBody = nullptr;
  engine::ParticleSystem* sparks = nullptr;
};

// A racer: two-tone body, cabin, four wheels.
inline engine::MeshRenderer* Racer(engine::Engine& e, glm::vec3 at, std::shared_ptr<const engine::Material> body) {
  using engine::PrimitiveMesh;
  // An unscaled root holds the parts. If the body were the parent, its scale of (1.1, 0.5, 2)
  // would stretch the cabin and wheels as well.
  engine::GameObject* root = e.CreateObject("Racer");
  root->transform().SetPosition(at);
  auto* b = Prim(e, "Body", PrimitiveMesh::Box, {0, 0.45f, 0}, {1.1f, 0.5f, 2.0f}, body, &root->transform());
  b->blobShadow = true;
  Prim(e, "Cabin", PrimitiveMesh::Box, {0, 0.85f, -0.15f}, {0.8f, 0.35f, 0.9f}, Mat({0.2f, 0.25f, 0.35f, 1}),
       &root->transform());
  auto tyre = Mat({0.12f, 0.12f, 0.14f, 1});
  for (float x : {-0.55f, 0.55f})
    for (float z : {-0.65f, 0.65f}) {
      auto* w = Prim(e, "Wheel", PrimitiveMesh::Cylinder, {x, 0.25f, z}, {0.5f, 0.2f, 0.5f}, tyre, &root->transform());
      // The quarter turn about Z swings the cylinder's Y axis onto X, so the wheel stands upright
      // and rolls along Z. With a width of 0.5, its centre at 0.25 puts it on the ground.
      w->transform().SetLocalRotation(engine::EulerDegrees({0, 0, 90}));
    }
  // This is the body, not the root: moving it would leave the cabin and wheels behind.
  return b;
}

inline Scene Build(engine::Engine& e) {
  using engine::PrimitiveMesh;
  Scene s;
  engine::GameObject* cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 5, -9});
  // A positive pitch tips the forward +Z axis down. From height 5 at 16 degrees it meets the
  // ground about 5 / tan 16 = 17.4 units ahead, near z = 8.4, among the boxes and racers.
  cam->transform().SetRotation(engine::EulerDegrees({16, 0, 0}));
  s.camera = cam->AddComponent<engine::Camera>();
  s.camera->fieldOfView = 60;

  engine::GameObject* sun = e.CreateObject("Sun");
  sun->transform().SetRotation(engine::EulerDegrees({50, -30, 0}));
  sun->AddComponent<engine::Light>();
  e.CreateObject("Look")->AddComponent<engine::RenderSettings>();

  // The ground lies 0.01 below zero while the top of the road is at -0.1 + 0.1 = 0. At the same
  // height the two surfaces would flicker through each other.
  Prim(e, "Ground", PrimitiveMesh::Plane, {0, -0.01f, 60}, {400, 1, 400}, Mat({0.45f, 0.80f, 0.35f, 1}));
  Prim(e, "Road", PrimitiveMesh::Box, {0, -0.1f, 60}, {8, 0.2f, 200}, Mat({0.62f, 0.66f, 0.78f, 1}));
  s.redBox = Prim(e, "RedBox", PrimitiveMesh::Box, {-5.5f, 1, 4}, {2, 2, 2}, Mat({0.95f, 0.2f, 0.25f, 1}));
  s.redBox->blobShadow = true;
  auto blue = Mat({0.2f, 0.5f, 1.0f, 1});
  for (int i = 0; i < 12; ++i) {
    // Twelve pairs from z = 10 to 10 + 11 * 8 = 98. At x = 4.6 and 0.6 wide they begin at 4.3,
    // just outside the road's edge at 4.
    float z = 10.0f + static_cast<float>(i) * 8.0f;
    Prim(e, "Post", PrimitiveMesh::Box, {4.6f, 0.6f, z}, {0.6f, 1.2f, 0.6f}, blue)->blobShadow = true;
    Prim(e, "Post", PrimitiveMesh::Box, {-4.6f, 0.6f, z}, {0.6f, 1.2f, 0.6f}, Mat({1.0f, 0.8f, 0.1f, 1}))->blobShadow = true;
  }
  Prim(e, "Ramp", PrimitiveMesh::Wedge, {0, 0.5f, 18}, {4, 1, 3}, Mat({1.0f, 0.55f, 0.1f, 1}))->blobShadow = true;
  Prim(e, "Ball", PrimitiveMesh::Sphere, {5.5f, 1, 6}, {1.6f, 1.6f, 1.6f}, Mat({0.7f, 0.3f, 0.95f, 1}))->blobShadow = true;
  Prim(e, "Pillar", PrimitiveMesh::Capsule, {-5.5f, 1, 12}, {1, 1, 1}, Mat({0.2f, 0.85f, 0.8f, 1}))->blobShadow = true;

  auto two = std::make_shared<engine::Material>();
  two->SetColor("_Color1", {1.0f, 0.35f, 0.2f, 1});
  two->SetColor("_Color2", {1.0f, 1.0f, 1.0f, 1});
  // Both racers share the two-tone material, so a change to it shows on both. Only this one's body
  // is handed back.
  s.racerBody = Racer(e, {-1.5f, 0, 2}, two);
  Racer(e, {1.8f, 0, 6}, two);

  engine::GameObject* fx = e.CreateObject("Sparks");
  fx->transform().SetPosition({0, 1, 10});
  // Pitching by -90 turns the forward axis straight up.
  fx->transform().SetRotation(engine::EulerDegrees({-90, 0, 0}));
  s.sparks = fx->AddComponent<engine::ParticleSystem>();
  s.sparks->startColor = {1.0f, 0.9f, 0.3f, 1};
  // Alpha runs to 0, so a spark fades out instead of vanishing at the end of its life.
  s.sparks->endColor = {1.0f, 0.3f, 0.1f, 0};
  s.sparks->startSpeed = 4;
  s.sparks->gravity = 0.5f;
  s.sparks->rateOverTime = 60;
  s.sparks->startSize = 0.4f;
  s.sparks->Play();
  return s;
}

// The HUD: a top bar with a rounded panel and text, a progress bar, a pie.
inline void DrawHud() {
  engine::Draw2D::Rect({20, 20, 500, 90}, {0.1f, 0.15f, 0.3f, 0.75f}, 24);
  engine::TextRun2D t;
  t.text = "LEVEL 5";
  t.rect = {20, 20, 500, 90};
  t.size = 48;
  t.align = engine::TextAlign::Center;
  t.bold = true;
  t.outlineColor = {0.05f, 0.05f, 0.1f, 1};
  t.outlineWidth = 3;
  engine::Draw2D::Text(t);
  engine::Draw2D::Rect({60, 860, 420, 36}, {1, 1, 1, 0.9f}, 18);
  // The bar is inset 4 units on each side of its white track, and both radii are half the height,
  // which makes round ends. At 0.6 the fill covers about 247 of the 412 units.
  engine::Quad2D bar;
  bar.rect = {64, 864, 412, 28};
  bar.color = {0.2f, 0.85f, 0.3f, 1};
  bar.cornerRadius = 14;
  bar.fill = engine::FillMethod::Horizontal;
  bar.fillAmount = 0.6f;
  engine::Draw2D::Quad(bar);
  engine::Quad2D pie;
  pie.rect = {440, 140, 80, 80};
  pie.color = {1, 0.8f, 0.1f, 1};
  // A radius of half the side makes the square a disc; the radial fill then shows 270 of its 360
  // degrees.
  pie.cornerRadius = 40;
  pie.fill = engine::FillMethod::Radial360;
  pie.fillAmount = 0.75f;
  engine::Draw2D::Quad(pie);
  engine::TextRun2D small;
  small.text = "1st  Speedy  240 km/h";
  small.rect = {20, 140, 400, 40};
  small.size = 28;
  small.color = {0.1f, 0.1f, 0.2f, 1};
  engine::Draw2D::Text(small);
  // Static, so the three pictures are made on the first call and reused by later ones. They stay
  // alive until the program ends.
  static auto star = std::make_shared<engine::Sprite>(engine::Texture::Star(64));
  static auto coin = std::make_shared<engine::Sprite>(engine::Texture::Ring(64, 10));
  static auto arrow = std::make_shared<engine::Sprite>(engine::Texture::Triangle(64));
  engine::Draw2D::Quad({.rect = {20, 200, 56, 56}, .color = {1, 0.8f, 0.1f, 1}, .sprite = star});
  engine::Draw2D::Quad({.rect = {90, 200, 56, 56}, .color = {1, 0.6f, 0.1f, 1}, .sprite = coin});
  // Designated initialisers must follow the order in which the members are declared, so keep
  // rotation after sprite.
  engine::Draw2D::Quad({.rect = {160, 200, 56, 56}, .color = {1, 1, 1, 1}, .sprite = arrow, .rotation = 90});
}

}  // namespace rendertest
