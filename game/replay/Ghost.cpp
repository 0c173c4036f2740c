#include "game/replay/Ghost.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiLabel.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/settings/Settings.h"

RACER_REGISTER_COMPONENT(Ghost);

namespace {

constexpr const char* kVehicleFolder = "templates/vehicles/";
constexpr const char* kTagTemplate = "templates/NameTag.json";
constexpr float kLingerSeconds = 1.0f;  // at the line after its path ends
const engine::Color kGhostColor{0.62f, 0.85f, 1.0f, 0.42f};

// The object tree of a template with nothing but its placement and its
// meshes: a picture of it that takes part in nothing.
engine::ObjectDesc LookOnly(const engine::ObjectDesc& d) {
  engine::ObjectDesc out;
  if (d.nested && !d.nested->roots.empty()) {
    out = LookOnly(d.nested->roots.front());
    if (d.hasScale) out.scale = d.scale;
  } else {
    out.scale = d.scale;
  }
  out.name = d.name;
  out.active = d.active;
  out.position = d.position;
  out.rotation = d.rotation;
  out.layer = 0;
  for (const engine::ComponentDesc& c : d.components) {
    if (c.type != "MeshRenderer") continue;
    engine::Json fields = engine::Json::object();
    if (c.fields.contains("mesh")) fields["mesh"] = c.fields["mesh"];
    out.components.push_back({c.type, fields, c.enabled});
  }
  for (const engine::ObjectDesc& child : d.children) out.children.push_back(LookOnly(child));
  return out;
}

std::shared_ptr<const engine::ObjectTemplate> LookOf(const std::string& path) {
  auto source = engine::ObjectTemplate::Load(path);
  if (!source || source->roots.empty()) return nullptr;
  auto look = std::make_shared<engine::ObjectTemplate>();
  look->path = path;
  look->roots.push_back(LookOnly(source->roots.front()));
  return look;
}

// The racers' name tag without its random name: the same plate, "Best".
std::shared_ptr<const engine::ObjectTemplate> TagLook() {
  auto source = engine::ObjectTemplate::Load(kTagTemplate);
  if (!source || source->roots.empty()) return nullptr;
  auto tag = std::make_shared<engine::ObjectTemplate>(*source);
  std::erase_if(tag->roots.front().components, [](const engine::ComponentDesc& c) { return c.type == "NameTagView"; });
  return tag;
}

}  // namespace

Ghost* Ghost::Spawn(engine::Engine& engine, std::shared_ptr<const Replay> best) {
  if (!best || best->path.empty()) return nullptr;
  engine::GameObject* root = engine.CreateObject(objectName);
  auto* ghost = root->AddComponent<Ghost>();
  ghost->best_ = std::move(best);
  ghost->Place(0.0f);
  try {
    if (auto tag = TagLook()) {
      engine::GameObject* t = engine.Spawn(*tag, glm::vec3(0.0f, 1.9f, 0.0f), glm::quat(1, 0, 0, 0), &root->transform());
      if (auto* label = t->GetComponentInChildren<engine::UiLabel>(true)) label->SetText(tagText);
    }
  } catch (const engine::Failure& e) {
    engine::Log::Warningf("ghost: no name tag: {}", e.what());
  }
  return ghost;
}

void Ghost::OnCreate() {
  if (material_) return;
  material_ = std::make_shared<engine::Material>(engine::ShaderKind::Lit, kGhostColor);
  material_->name = "ghost";
  EventBus::Subscribe<LevelStarted>(this, [this](LevelStarted&) {
    if (startCount_ < 0) startCount_ = engine::Engine::Current().time().physicsStepCount;
  });
}

void Ghost::ShowKind(std::uint8_t kind) {
  if (kind == kindShown_ || !best_ || kind >= best_->kinds.size()) return;
  if (!material_) OnCreate();
  kindShown_ = kind;
  shownKind_ = best_->kinds[kind];
  if (engine::GameObject* old = look_.Get()) engine::Destroy(old);
  look_ = nullptr;
  try {
    auto look = LookOf(kVehicleFolder + shownKind_ + ".json");
    if (!look) return;
    engine::GameObject* spawned = engine::Engine::Current().Spawn(*look, &transform());
    std::vector<engine::Renderer*> renderers;
    spawned->GetComponentsInChildren<engine::Renderer>(renderers, true);
    for (engine::Renderer* r : renderers) r->SetSharedMaterial(0, material_);
    look_ = spawned;
  } catch (const engine::Failure& e) {
    engine::Log::Warningf("ghost: no look for the kind '{}': {}", shownKind_, e.what());
  }
}

void Ghost::Place(float index) {
  const auto& path = best_->path;
  const float last = static_cast<float>(path.size() - 1);
  index = std::clamp(index, 0.0f, last);
  const auto i = static_cast<std::size_t>(std::floor(index));
  const std::size_t j = std::min(i + 1, path.size() - 1);
  const float f = index - static_cast<float>(i);
  const glm::vec3 at = glm::mix(path[i].Position(), path[j].Position(), f);
  // Facing the way it goes, over a few steps either side (a step's move is
  // too short to tell a turn from rounding).
  constexpr std::size_t kSpan = 4;
  const glm::vec3 ahead = path[std::min(i + kSpan, path.size() - 1)].Position();
  const glm::vec3 behind = path[i >= kSpan ? i - kSpan : 0].Position();
  const glm::vec2 way(ahead.x - behind.x, ahead.z - behind.z);
  if (glm::length(way) > 0.05f) yaw_ = std::atan2(way.x, way.y);
  transform().SetPosition(at);
  transform().SetRotation(glm::angleAxis(yaw_, glm::vec3(0, 1, 0)));
  shownStep_ = static_cast<int>(i);
  ShowKind(path[i].kind);
}

void Ghost::OnLateFrame() {
  if (!best_) return;
  // Switched off in the settings: gone at once, not from the next race.
  if (!Settings::Current().ghost) {
    gameObject().SetActive(false);
    return;
  }
  const engine::TimeState& time = engine::Engine::Current().time();
  if (startCount_ < 0) {
    shownStep_ = -1;
    return;
  }
  // Drawn a step behind, between the last two steps, as the racers are.
  const double blend = std::clamp(engine::Engine::Current().Clock().accumulator / time.fixedDeltaTime, 0.0, 1.0);
  const double index = static_cast<double>(time.physicsStepCount - startCount_) - 2.0 + blend;
  const double pastEnd = index - static_cast<double>(best_->path.size() - 1);
  if (pastEnd * time.fixedDeltaTime > kLingerSeconds) {
    gameObject().SetActive(false);
    return;
  }
  Place(static_cast<float>(std::max(index, 0.0)));
}
