#pragma once
// Particle effects: sparks, smoke puffs, speed lines, confetti. Simulated in
// OnFrame whether or not anything draws (cheap: a few hundred points), so
// tests can count particles headless; the render system draws them as
// camera-facing billboards, every system with the default soft look in one
// instanced draw, and each textured system in one more.
#include <glm/glm.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

enum class ParticleShape {
  Sphere,  // directions spread over the whole sphere
  Cone,    // around the object's +z within `coneAngle`
  Box,     // start points inside the object's unit box (scaled), moving along +z
  Ring,    // start points on a circle of `shapeRadius` about the object's z axis, moving
           // along +z and tilted outward by up to `coneAngle` (speed lines round a view)
};

template <>
struct EnumNames<ParticleShape> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, ParticleShape> values[] = {
      {"sphere", ParticleShape::Sphere}, {"cone", ParticleShape::Cone}, {"box", ParticleShape::Box},
      {"ring", ParticleShape::Ring}};
};

struct Particle {
  glm::vec3 position{0.0f};  // world units (local to the object when !worldSpace)
  glm::vec3 velocity{0.0f};
  float age = 0;       // seconds
  float lifetime = 1;  // seconds
  float size = 1;      // start size, world units
  float rotation = 0;  // degrees
};

class ParticleSystem : public Component {
 public:
  // --- settings (content) ---
  bool playOnAwake = false;
  bool looping = true;
  float duration = 1.0f;        // seconds of one emission cycle
  float rateOverTime = 20.0f;   // particles per second while playing
  int burstCount = 0;           // particles emitted at once at each cycle start
  float startLifetime = 1.0f;   // seconds
  float lifetimeVariation = 0.2f;  // 0..1 fraction, random either way
  float startSpeed = 5.0f;      // units per second
  float speedVariation = 0.2f;  // 0..1 fraction
  float startSize = 0.5f;       // world units
  float endSize = 0.1f;         // size at the end of life (linear)
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};   // colour over life, linear from start to end
  float gravity = 0.0f;         // multiplier of 9.81 units/s² downward
  float drag = 0.0f;            // per second, fraction of speed lost
  ParticleShape shape = ParticleShape::Cone;
  float coneAngle = 25.0f;      // degrees, for Cone
  float shapeRadius = 0.0f;     // start points spread in a sphere of this radius (the circle of a Ring)
  // Drawn as streaks this many seconds of travel long (0: round). Sparks,
  // rain, speed lines.
  float stretch = 0.0f;
  bool worldSpace = true;       // particles stay where emitted when the object moves
  int maxParticles = 500;
  std::uint32_t seed = 1;       // same seed, same particles
  // Optional; default a soft round billboard.
  std::shared_ptr<const Material> material;

  // --- control ---
  void Play();                   // starts (or restarts) emission; keeps live particles
  void Stop(bool clear = false); // stops emission; live particles finish unless clear
  void Clear();
  bool IsPlaying() const { return playing_; }
  // Alive: playing or still holding particles.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  void Emit(int count);
  // As it was made: no particles, not playing, its random stream to start
  // again from `seed` (a pooled effect used again looks as the first did).
  void Rewind();
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Steps the simulation by `dt` seconds (OnFrame uses scaled frame time).
  void Simulate(float dt);

  // Drawing helpers: the particle's world position, size and colour now.
  glm::vec3 WorldPosition(const Particle& p) const;
  glm::vec3 WorldVelocity(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

  // What one system may hold or emit when content asks (at a burst and per
  // second): more would allocate until the process dies. Content beyond is
  // refused by the check and by every load.
  static constexpr int kMaxParticles = 10000;
  static constexpr float kMaxRate = 100000.0f;
  void CheckLimits(const ReportSetting& report) const;

  static void Describe(TypeBuilder<ParticleSystem>& t);

 private:
  float NextRandom();  // 0..1
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  std::uint32_t rng_ = 1;
  bool rngSeeded_ = false;
};

}  // namespace engine
