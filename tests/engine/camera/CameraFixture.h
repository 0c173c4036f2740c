/*
 * Builds the scene the camera tests share: one object that holds both the real camera and the
 * brain, in an engine stepped at 0.02 s a frame, plus Shot to add virtual cameras.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/TargetGroup.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace cameratest {

// A real camera with a brain, and virtual cameras placed by hand.
struct CameraFixture : ::testing::Test {
  CameraFixture() {
    eng.SetFixedFrameTime(0.02f);
    engine::GameObject* o = eng.CreateObject("Main Camera");
    camera = o->AddComponent<engine::Camera>();
    brain = o->AddComponent<engine::CameraBrain>();
    // With a cut, a newly live camera is shown in full on its first frame; tests that measure a
    // blend set a style and duration of their own.
    brain->defaultBlend = {engine::BlendStyle::Cut, 0};
  }

  engine::VirtualCamera* Shot(const std::string& name, int priority, glm::vec3 at, float fov = 60,
                              bool active = true) {
    engine::GameObject* o = eng.CreateObject(name);
    o->transform().SetPosition(at);
    auto* v = o->AddComponent<engine::VirtualCamera>();
    v->priority = priority;
    v->fieldOfView = fov;
    o->SetActive(active);
    return v;
  }

  glm::vec3 Position() const { return brain->transform().position(); }

  engine::Engine eng;
  engine::Camera* camera;
  engine::CameraBrain* brain;
};

}  // namespace cameratest
