// The pool's component types as the scene loader reads them from scenes and prefabs.
#include <string>

#include "platform/engine/json_float.h"
#include "platform/pool/effect_pool.h"
#include "platform/pool/particle_burst.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"

namespace plat {

namespace {

// The bound itself passes, so 0 is accepted: a delay of 0 bursts at once and a rate of 0 means
// burst only.
float NonNegative(LoadContext& ctx, const char* field, float fallback) {
  float v = ctx.Float(field, fallback);
  if (v < 0) ctx.Fail(field, "must not be negative");
  return v;
}

// Both ends are allowed. For the jitters, the cap of 1 keeps the low end from going below zero: a
// lifetime of 2 with jitter 1 ranges from 0 to 4.
float Fraction(LoadContext& ctx, const char* field, float fallback) {
  float v = ctx.Float(field, fallback);
  if (v < 0 || v > 1) ctx.Fail(field, "must be between 0 and 1");
  return v;
}

std::vector<glm::vec4> ReadPalette(LoadContext& ctx) {
  std::vector<glm::vec4> out;
  // A missing palette gives an empty list, which the burst takes as white.
  if (!ctx.Has("palette")) return out;
  const auto& a = ctx.Raw("palette");
  if (!a.is_array()) ctx.Fail("palette", "must be an array of colours");
  for (const auto& c : a) {
    if (!c.is_array() || c.size() < 3 || c.size() > 4) ctx.Fail("palette", "each colour must be [r, g, b] or [r, g, b, a]");
    // Starting from all ones gives a three-number colour full alpha: [1, 0.5, 0] becomes (1, 0.5,
    // 0, 1).
    glm::vec4 v(1);
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (!IsJsonFloat(c[i])) ctx.Fail("palette", "colours must hold numbers a float can hold");
      v[static_cast<int>(i)] = c[i].get<float>();
    }
    out.push_back(v);
  }
  return out;
}

// Most reads pass the component's own value as the fallback, so the initialisers in ParticleBurst
// are the defaults for fields the prefab omits.
Component* MakeParticleBurst(GameObject& obj, LoadContext& ctx) {
  auto* b = obj.AddComponent<ParticleBurst>();
  b->count = ctx.Int("count", b->count);
  if (b->count < 0) ctx.Fail("count", "must not be negative");
  b->delay = NonNegative(ctx, "delay", b->delay);
  b->rate = NonNegative(ctx, "rate", b->rate);
  b->lifetime = ctx.Float("lifetime", b->lifetime);
  // Zero is refused here, unlike for the other times, because fading is measured as a fraction of
  // the life.
  if (b->lifetime <= 0) ctx.Fail("lifetime", "must be above 0");
  b->lifetimeJitter = Fraction(ctx, "lifetimeJitter", b->lifetimeJitter);
  b->speed = NonNegative(ctx, "speed", b->speed);
  b->speedJitter = Fraction(ctx, "speedJitter", b->speedJitter);
  b->spread = ctx.Float("spread", b->spread);
  if (b->spread < 0 || b->spread > 180) ctx.Fail("spread", "must be between 0 and 180 degrees");
  b->radius = NonNegative(ctx, "radius", b->radius);
  // Takes either sign, as does spinSpeed; a negative gravity pushes particles up.
  b->gravity = ctx.Float("gravity", b->gravity);
  b->drag = NonNegative(ctx, "drag", b->drag);
  b->startSize = NonNegative(ctx, "startSize", b->startSize);
  b->endSize = NonNegative(ctx, "endSize", b->endSize);
  b->startColor = ctx.Color("startColor", b->startColor);
  b->endColor = ctx.Color("endColor", b->endColor);
  b->fadeStart = Fraction(ctx, "fadeStart", b->fadeStart);
  b->palette = ReadPalette(ctx);
  b->spinSpeed = ctx.Float("spinSpeed", b->spinSpeed);
  b->additive = ctx.Bool("additive", b->additive);
  // This default is spelled out instead of taken from b->shape, so it has to change together with
  // the member's initialiser.
  std::string shape = ctx.Text("shape", "soft");
  if (shape == "soft") b->shape = ParticleShape::Soft;
  else if (shape == "square") b->shape = ParticleShape::Square;
  else ctx.Fail("shape", "must be \"soft\" or \"square\"");
  // Read as a signed int, so seeds run from 0 to 2147483647. The sign is checked before the cast,
  // which would turn -1 into 4294967295.
  int seed = ctx.Int("seed", static_cast<int>(b->seed));
  if (seed < 0) ctx.Fail("seed", "must not be negative");
  b->seed = static_cast<std::uint32_t>(seed);
  return b;
}

Component* MakeEffectPool(GameObject& obj, LoadContext& ctx) {
  auto* p = obj.AddComponent<EffectPool>();
  p->poolName = ctx.Text("poolName", obj.Name());
  return p;
}

}  // namespace

// These strings are the type names scenes and prefabs use, so renaming one means changing that
// data too.
void RegisterPoolComponents() {
  RegisterComponentType("EffectPool", MakeEffectPool);
  RegisterComponentType("ParticleBurst", MakeParticleBurst);
}

}  // namespace plat
