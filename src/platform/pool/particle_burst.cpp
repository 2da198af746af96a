#include "platform/pool/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"

namespace plat {

bool ParticleBurst::IsAlive() const { return !burstDone_ || rate > 0 || !particles_.empty(); }

glm::mat4 ParticleBurst::LocalToWorld() const { return transform().LocalToWorldMatrix(); }

void ParticleBurst::Restart() {
  particles_.clear();
  time_ = 0;
  pendingEmission_ = 0;
  burstDone_ = false;
  // splitmix64 state: one seed, one sequence, on every machine.
  rng_ = 0x9E3779B97F4A7C15ull ^ seed;
}

float ParticleBurst::Random01() {
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
}

float ParticleBurst::Jitter(float base, float jitter) { return base * (1 + jitter * (2 * Random01() - 1)); }

void ParticleBurst::Emit() {
  if (particles_.size() == particles_.capacity()) return;
  Particle p;
  // A direction inside the cone around +z, uniform over the cap of the sphere.
  float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  float cz = 1 - Random01() * (1 - cosMax);
  float phi = 2 * std::numbers::pi_v<float> * Random01();
  float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
  glm::vec3 dir(sz * std::cos(phi), sz * std::sin(phi), cz);
  if (radius > 0) {
    // Rejection keeps the start points uniform inside the ball; bounded tries keep it cheap.
    for (int i = 0; i < 8; ++i) {
      glm::vec3 q(2 * Random01() - 1, 2 * Random01() - 1, 2 * Random01() - 1);
      if (glm::dot(q, q) <= 1) {
        p.position = q * radius;
        break;
      }
    }
  }
  p.velocity = dir * std::max(0.0f, Jitter(speed, speedJitter));
  p.lifetime = std::max(1e-3f, Jitter(lifetime, lifetimeJitter));
  if (!palette.empty()) {
    auto i = static_cast<std::size_t>(Random01() * static_cast<float>(palette.size()));
    p.tint = palette[std::min(i, palette.size() - 1)];
  }
  p.angle = 2 * std::numbers::pi_v<float> * Random01();
  p.spin = glm::radians(spinSpeed) * (2 * Random01() - 1);
  p.size = startSize;
  p.color = p.tint * startColor;
  particles_.push_back(p);
}

void ParticleBurst::Update() { Step(Engine::Current().DeltaTime()); }

void ParticleBurst::Step(float dt) {
  if (dt <= 0) return;
  time_ += dt;
  if (time_ >= delay) {
    if (!burstDone_) {
      // Room for the burst plus everything the rate can keep alive at once, taken when the
      // settings are final and kept across restarts, so a playing effect never allocates;
      // emission beyond it is dropped.
      float longest = lifetime * (1 + std::max(lifetimeJitter, 0.0f));
      particles_.reserve(static_cast<std::size_t>(std::max(count, 0)) +
                         static_cast<std::size_t>(std::ceil(std::max(rate, 0.0f) * longest)) + 1);
      for (int i = 0; i < count; ++i) Emit();
      burstDone_ = true;
    } else if (rate > 0) {
      pendingEmission_ += rate * dt;
      while (pendingEmission_ >= 1) {
        Emit();
        pendingEmission_ -= 1;
      }
    }
  }
  if (particles_.empty()) return;

  // Gravity pulls down the world, whatever the emitter's orientation.
  glm::mat3 toLocal = glm::transpose(glm::mat3_cast(transform().Rotation()));
  glm::vec3 g = toLocal * glm::vec3(0, -gravity, 0) * dt;
  float damping = 1 / (1 + std::max(drag, 0.0f) * dt);
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();  // order does not matter to additive or flake drawing
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + g) * damping;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    float t = p.age / p.lifetime;
    p.size = startSize + (endSize - startSize) * t;
    float fade = fadeStart < 1 ? std::max(0.0f, (t - fadeStart) / (1 - fadeStart)) : 0.0f;
    p.color = p.tint * (startColor + (endColor - startColor) * fade);
    ++i;
  }
}

}  // namespace plat
