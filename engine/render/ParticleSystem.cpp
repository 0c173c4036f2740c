#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/ObjectPool.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Seeds on the first draw only, so a later change of seed has no effect, and Play or Clear
// continue the sequence instead of rewinding it.
float ParticleSystem::NextRandom() {
  if (!rngSeeded_) {
    // Xorshift maps 0 to 0 for ever, so a seed of 0 is replaced by a nonzero constant.
    rng_ = seed ? seed : 0x9E3779B9u;
    rngSeeded_ = true;
  }
  // xorshift32: tiny, and the same sequence on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // 24 bits fit a float exactly, so the result can be 0 but never rounds up to 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Rewind() {
  particles_.clear();  // keeps the buffer for the next use
  playing_ = false;
  cycleTime_ = 0;
  emitDebt_ = 0;
  rng_ = 1;
  rngSeeded_ = false;
}

// The burst goes out here at once, before any time has passed. Calling it while playing restarts
// the cycle and bursts again.
void ParticleSystem::Play() {
  playing_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing. Particles beyond maxParticles are dropped, not saved
// up for later.
void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  int room = std::max(0, maxParticles - ParticleCount());
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) {
    Particle p;
    glm::vec3 dir(0, 0, 1), offset(0.0f);
    switch (shape) {
      case ParticleShape::Sphere: {
        // An even z and an even angle spread directions evenly over the sphere; two even angles
        // would crowd them at the poles.
        float z = NextRandom() * 2.0f - 1.0f;
        float a = NextRandom() * glm::two_pi<float>();
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        break;
      }
      case ParticleShape::Cone: {
        float maxAngle = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
        // Picks the cosine evenly, not the angle, so directions do not bunch around the axis. A
        // coneAngle of 60 gives cosines from 1 down to 0.5.
        float cosA = 1.0f - NextRandom() * (1.0f - std::cos(maxAngle));
        float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        float a = NextRandom() * glm::two_pi<float>();
        dir = {sinA * std::cos(a), sinA * std::sin(a), cosA};
        break;
      }
      case ParticleShape::Box:
        offset = {NextRandom() - 0.5f, NextRandom() - 0.5f, NextRandom() - 0.5f};
        break;
      case ParticleShape::Ring: {
        float a = NextRandom() * glm::two_pi<float>();
        glm::vec2 out(std::cos(a), std::sin(a));
        // Stopping at 89 degrees keeps some forward motion along +z.
        float tilt = glm::radians(std::clamp(coneAngle, 0.0f, 89.0f)) * NextRandom();
        offset = {out.x * shapeRadius, out.y * shapeRadius, 0.0f};
        dir = {out.x * std::sin(tilt), out.y * std::sin(tilt), std::cos(tilt)};
        break;
      }
    }
    // A Ring has already used shapeRadius for its circle, so it is not scattered again.
    if (shapeRadius > 0 && shape != ParticleShape::Ring) {
      glm::vec3 o(NextRandom() * 2 - 1, NextRandom() * 2 - 1, NextRandom() * 2 - 1);
      offset += o * shapeRadius;
    }
    float speed = startSpeed * (1.0f + (NextRandom() * 2 - 1) * speedVariation);
    // A lifetime of 1 with variation 0.2 gives 0.8 to 1.2 seconds. The floor keeps SizeOf and
    // ColorOf from dividing by zero when the variation is large.
    p.lifetime = std::max(0.01f, startLifetime * (1.0f + (NextRandom() * 2 - 1) * lifetimeVariation));
    p.size = startSize;
    p.rotation = NextRandom() * 360.0f;
    if (shape == ParticleShape::Box) offset = offset * transform().lossyScale();
    if (worldSpace) {
      glm::quat rot = transform().rotation();
      p.position = transform().position() + rot * offset;
      p.velocity = rot * dir * speed;
    } else {
      p.position = offset;
      p.velocity = dir * speed;
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move first, so particles born this step start at their origin.
  float fall = 9.81f * gravity * dt;
  // Drag 2 over 0.1 s keeps 0.8 of the speed. Without the floor, drag 20 would give -1 and throw
  // the particle backwards.
  float keep = std::max(0.0f, 1.0f - drag * dt);
  glm::vec3 down(0, -1, 0);
  // Local velocities are rotated by the object when drawn, so world down is turned the opposite
  // way first.
  if (!worldSpace) down = glm::inverse(transform().rotation()) * down;
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, which is cheap but does not keep the order. The index
      // stays put so that the moved particle is stepped too.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = p.velocity * keep + down * fall;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!playing_) return;
  cycleTime_ += dt;
  // Carries the fraction of a particle between steps: 20 per second at 0.016 s adds 0.32, so the
  // fourth step reaches 1.28, emits one and keeps 0.28.
  emitDebt_ += rateOverTime * dt;
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  Emit(n);
  if (duration > 0 && cycleTime_ >= duration) {
    if (looping) {
      // Keeps the overshoot so cycles do not drift. A step that spans several cycles still gives
      // one burst: 2.3 s of a 1 s cycle leaves 0.3.
      cycleTime_ = std::fmod(cycleTime_, duration);
      if (burstCount > 0) Emit(burstCount);
    } else {
      playing_ = false;
    }
  }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return worldSpace ? p.position : transform().TransformPoint(p.position);
}

glm::vec3 ParticleSystem::WorldVelocity(const Particle& p) const {
  return worldSpace ? p.velocity : transform().rotation() * p.velocity;
}

// The start size was stored at birth but endSize is read now, so editing it changes living
// particles. From 0.5 to 0.1, half a life gives 0.3.
float ParticleSystem::SizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.size + (endSize - p.size) * t;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  return Mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleSystem::OnStart() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnFrame() { Simulate(Time::DeltaTime()); }

// An effect that is switched off and on again starts clean.
void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::CheckLimits(const ReportSetting& report) const {
  const std::string most = std::to_string(kMaxParticles);
  if (maxParticles < 0 || maxParticles > kMaxParticles) report("maxParticles", "must be 0.." + most);
  if (burstCount < 0 || burstCount > kMaxParticles) report("burstCount", "must be 0.." + most);
  if (!(rateOverTime >= 0 && rateOverTime <= kMaxRate)) report("rateOverTime", "must be 0..100000 a second");
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Validate(&ParticleSystem::CheckLimits)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("lifetimeVariation", &ParticleSystem::lifetimeVariation)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("speedVariation", &ParticleSystem::speedVariation)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("drag", &ParticleSystem::drag)
      .Field("shape", &ParticleSystem::shape)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("stretch", &ParticleSystem::stretch)
      .Field("worldSpace", &ParticleSystem::worldSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("seed", &ParticleSystem::seed)
      .Field("material", &ParticleSystem::material)
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", &ParticleSystem::Stop)
      .Method("Clear", &ParticleSystem::Clear)
      .Method("Emit", &ParticleSystem::Emit);
}

RACER_REGISTER_COMPONENT(ParticleSystem);
RACER_KEEP_ON_REUSE(ParticleSystem, [](ParticleSystem& p) { p.Rewind(); });

}  // namespace engine
