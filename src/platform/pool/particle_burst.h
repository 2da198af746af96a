// A burst of particles simulated on the CPU: the effects of the pool are made of these.
//
// Every activation (OnEnable) restarts the burst from the same seed, so an effect looks the same
// every time it is spawned and a headless run is reproducible. After `delay` seconds `count`
// particles leave the emitter at once; with `rate` > 0 more follow at that rate for as long as
// the object stays active (a loop, e.g. a glow around a chest).
//
// Particles live in the emitter's local space, so an effect follows its object (and a copy shown
// inside a UI holder stays whole). The renderer draws each live particle as a camera-facing
// quad: centre LocalToWorld() * position, edge `size` times the object's scale, colour `color`
// (premultiplied by nothing; alpha fades it), blended additively when `additive` is set.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace plat {

enum class ParticleShape { Soft, Square };  // a round glow, or a flat flake (confetti)

struct Particle {  // 76 bytes
  glm::vec3 position{0};  // local to the emitter
  glm::vec3 velocity{0};
  glm::vec4 tint{1};      // the palette colour drawn for this particle
  glm::vec4 color{1};     // current: tint * startColor fading to tint * endColor
  float age = 0;
  float lifetime = 1;
  float size = 0;         // current edge length
  float angle = 0;        // current in-plane rotation, radians
  float spin = 0;         // radians per second
};

class ParticleBurst : public Component {
 public:
  // --- settings (read from the prefab; change them before the next activation)
  int count = 20;               // particles in the burst
  float delay = 0;              // seconds after activation before the burst
  float rate = 0;               // further particles per second while active; 0 = burst only
  float lifetime = 1;           // seconds
  float lifetimeJitter = 0.3f;  // each particle lives lifetime * (1 +- jitter)
  float speed = 2;              // units per second at emission
  float speedJitter = 0.3f;     // fraction, as for lifetime
  float spread = 180;           // half-angle in degrees of the cone around local +z; 180 = sphere
  float radius = 0;             // particles start anywhere inside this sphere
  float gravity = 0;            // world units per second squared, pulling down the world's y
  float drag = 0;               // per second; velocity shrinks by 1 / (1 + drag * dt) each step
  float startSize = 0.1f, endSize = 0;
  glm::vec4 startColor{1}, endColor{1, 1, 1, 0};
  float fadeStart = 0;          // fraction of the life spent at startColor before fading begins
  std::vector<glm::vec4> palette;  // one colour per particle, drawn at random; empty = white
  float spinSpeed = 0;          // degrees per second, each particle turning up to this fast
  bool additive = true;
  ParticleShape shape = ParticleShape::Soft;
  std::uint32_t seed = 1;

  // --- state
  const std::vector<Particle>& Particles() const { return particles_; }
  // False once a burst without rate has emitted and all its particles have died.
  bool IsAlive() const;
  glm::mat4 LocalToWorld() const;

  // Back to the moment of activation: no particles, burst pending, generator reseeded.
  void Restart();
  // One step of the simulation (Update calls it with the engine's scaled frame time).
  void Step(float dt);

  void OnEnable() override { Restart(); }
  void Update() override;

 private:
  float Random01();
  float Jitter(float base, float jitter);
  void Emit();

  std::vector<Particle> particles_;
  float time_ = 0;
  float pendingEmission_ = 0;  // fractional particles owed by `rate`
  bool burstDone_ = false;
  std::uint64_t rng_ = 0;
};

}  // namespace plat
