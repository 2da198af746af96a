#include "platform/rope/rope_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace plat {

namespace {

// The head segment lives in [kHeadMin, kHeadMax] x spacing. The gap between the two thresholds
// is one spacing wide, so an insertion never immediately calls for a removal (no chatter when a
// length tween hovers around a particle boundary).
constexpr float kHeadMin = 0.25f;
constexpr float kHeadMax = 1.25f;
// Pins this share of the rope between them apart count as pulling it taut (no tethers).
constexpr float kTautShare = 0.9f;
// The most a tether moves a particle in one pass, in particle radii (SolveTethers).
constexpr float kTetherStep = 0.5f;

}  // namespace

static_assert(sizeof(Contact) == 24 && sizeof(RopeBox) == 40, "sizes named in rope_world.h");

RopeWorld::RopeWorld(const SolverDef& def) : def_(def) {
  static_assert(sizeof(Particle) == 32 && sizeof(Pin) == 36 && sizeof(Segment) == 40 &&
                    sizeof(Chunk) == 36,
                "sizes named in rope_world.h");
  pairs_.reserve(1024);
  pressed_.reserve(1024);
  contacts_.reserve(1024);
}

RopeWorld::~RopeWorld() = default;

// ---------------------------------------------------------------------------------------------
// Ropes

int RopeWorld::Allocate(int count) {
  int run = 0;
  for (int i = 0; i < static_cast<int>(owner_.size()); ++i) {
    run = owner_[i] < 0 ? run + 1 : 0;
    if (run == count) return i - count + 1;
  }
  // Grow at the end; a free run touching the end is reused.
  int start = static_cast<int>(owner_.size()) - run;
  int size = start + count;
  particles_.resize(size, Particle{glm::vec3(0.0f), 0.0f, glm::vec3(0.0f), 0.0f});
  prev_.resize(size, glm::vec3(0.0f));
  owner_.resize(size, -1);
  return start;
}

int RopeWorld::CreateRope(const RopeDef& def, std::span<const glm::vec3> positions, float restLength) {
  assert(def.capacity >= 2 && positions.size() >= 2 && static_cast<int>(positions.size()) <= def.capacity);
  int id = 0;
  while (id < static_cast<int>(ropes_.size()) && ropes_[id].alive) ++id;
  if (id == static_cast<int>(ropes_.size())) ropes_.emplace_back();

  Rope r;
  r.first = Allocate(def.capacity);
  r.capacity = def.capacity;
  r.active = static_cast<int>(positions.size());
  r.spacing = std::max(def.spacing, 1e-4f);
  r.headRest = r.spacing;
  r.invMass = def.mass > 0.0f ? 1.0f / def.mass : 1.0f;
  r.radius = def.radius;
  r.bendCompliance = def.bendCompliance;
  r.tethers = def.tethers;
  r.phase = def.phase;
  r.alive = true;
  r.enabled = true;
  ropes_[id] = r;
  for (int k = 0; k < r.capacity; ++k) {
    int i = r.first + k;
    owner_[i] = id;
    glm::vec3 p = positions[std::min<std::size_t>(k, positions.size() - 1)];
    particles_[i] = Particle{p, r.invMass, glm::vec3(0.0f), r.radius};
    prev_[i] = p;
  }
  float polyline = 0.0f;
  for (std::size_t k = 1; k < positions.size(); ++k) polyline += glm::length(positions[k] - positions[k - 1]);
  // The head segment takes whatever the blueprint's spacing leaves over; SetRestLength then
  // brings it back into its band by adding or removing particles before the head.
  ropes_[id].headRest = std::max(polyline - static_cast<float>(r.active - 2) * r.spacing, 0.0f);
  SetRestLength(id, restLength > 0.0f ? restLength : polyline);
  return id;
}

void RopeWorld::DestroyRope(int rope) {
  if (!IsRope(rope)) return;
  WakeAll();  // whatever lay on it falls
  Rope& r = ropes_[rope];
  for (int k = 0; k < r.capacity; ++k) owner_[r.first + k] = -1;
  std::erase_if(pins_, [&](const Pin& p) { return owner_[p.particle] < 0; });
  r.alive = false;
}

bool RopeWorld::IsRope(int rope) const {
  return rope >= 0 && rope < static_cast<int>(ropes_.size()) && ropes_[rope].alive;
}

void RopeWorld::SetRopeEnabled(int rope, bool enabled) {
  if (!IsRope(rope) || ropes_[rope].enabled == enabled) return;
  Rope& r = ropes_[rope];
  r.enabled = enabled;
  if (enabled)
    Stir(rope);
  else
    WakeAll();
  if (enabled) {
    // Whatever moved while it slept must not become a velocity.
    for (int k = 0; k < r.active; ++k) prev_[r.first + k] = particles_[r.first + k].x;
  }
}

bool RopeWorld::RopeEnabled(int rope) const { return IsRope(rope) && ropes_[rope].enabled; }
void RopeWorld::SetPhase(int rope, int phase) {
  if (!IsRope(rope) || ropes_[rope].phase == phase) return;
  ropes_[rope].phase = phase;
  WakeAll();  // it may now pass through what held it, or meet what it passed through
}
int RopeWorld::Phase(int rope) const { return IsRope(rope) ? ropes_[rope].phase : 0; }

void RopeWorld::SetRadius(int rope, float radius) {
  if (!IsRope(rope) || radius <= 0.0f || ropes_[rope].radius == radius) return;
  Rope& r = ropes_[rope];
  r.radius = radius;
  for (int k = 0; k < r.capacity; ++k) particles_[r.first + k].radius = radius;
  Stir(rope);
}

float RopeWorld::Radius(int rope) const { return IsRope(rope) ? ropes_[rope].radius : 0.0f; }
int RopeWorld::FirstParticle(int rope) const { return IsRope(rope) ? ropes_[rope].first : -1; }
int RopeWorld::ActiveCount(int rope) const { return IsRope(rope) ? ropes_[rope].active : 0; }
int RopeWorld::Capacity(int rope) const { return IsRope(rope) ? ropes_[rope].capacity : 0; }
float RopeWorld::Spacing(int rope) const { return IsRope(rope) ? ropes_[rope].spacing : 0.0f; }

int RopeWorld::RopeOfParticle(int particle) const {
  if (particle < 0 || particle >= static_cast<int>(owner_.size())) return -1;
  int rope = owner_[particle];
  if (rope < 0 || particle - ropes_[rope].first >= ropes_[rope].active) return -1;
  return rope;
}

// ---------------------------------------------------------------------------------------------
// Rest length (cursor)

float RopeWorld::RestLength(int rope) const {
  if (!IsRope(rope)) return 0.0f;
  const Rope& r = ropes_[rope];
  return static_cast<float>(r.active - 2) * r.spacing + r.headRest;
}

float RopeWorld::MinRestLength(int rope) const { return IsRope(rope) ? kHeadMin * ropes_[rope].spacing : 0.0f; }
float RopeWorld::MaxRestLength(int rope) const {
  return IsRope(rope) ? static_cast<float>(ropes_[rope].capacity - 1) * ropes_[rope].spacing : 0.0f;
}

void RopeWorld::SetRestLength(int rope, float length) {
  if (!IsRope(rope) || !std::isfinite(length)) return;
  Rope& r = ropes_[rope];
  length = std::clamp(length, MinRestLength(rope), MaxRestLength(rope));
  const float before = RestLength(rope);
  r.headRest = length - static_cast<float>(r.active - 2) * r.spacing;
  while (r.headRest > kHeadMax * r.spacing && r.active < r.capacity) InsertBeforeHead(r);
  while (r.headRest < kHeadMin * r.spacing && r.active > 2) RemoveBeforeHead(r);
  // Two particles at the clamp: the head segment carries all of it.
  if (RestLength(rope) != before) Stir(rope);
}

void RopeWorld::InsertBeforeHead(Rope& r) {
  int head = r.first + r.active - 1;
  int before = head - 1;
  // The new particle goes on the current head segment, one spacing's share of the way from the
  // particle before it, so the rope keeps its shape and nothing jumps.
  float f = std::clamp(r.spacing / r.headRest, 0.0f, 1.0f);
  Particle moved = particles_[head];
  glm::vec3 movedPrev = prev_[head];
  Particle fresh = moved;
  fresh.x = glm::mix(particles_[before].x, moved.x, f);
  fresh.v = glm::mix(particles_[before].v, moved.v, f);
  fresh.invMass = r.invMass;
  particles_[head + 1] = moved;
  prev_[head + 1] = movedPrev;
  particles_[head] = fresh;
  prev_[head] = glm::mix(prev_[before], movedPrev, f);
  for (Pin& p : pins_)
    if (p.particle == head) p.particle = head + 1;
  r.active += 1;
  r.headRest -= r.spacing;
}

void RopeWorld::RemoveBeforeHead(Rope& r) {
  int head = r.first + r.active - 1;
  int gone = head - 1;
  std::erase_if(pins_, [&](const Pin& p) { return p.particle == gone; });
  particles_[gone] = particles_[head];
  prev_[gone] = prev_[head];
  for (Pin& p : pins_)
    if (p.particle == head) p.particle = gone;
  particles_[head].invMass = r.invMass;  // the freed slot forgets any pin
  r.active -= 1;
  r.headRest += r.spacing;
}

// ---------------------------------------------------------------------------------------------
// Particles, pins, colliders

void RopeWorld::SetPosition(int particle, const glm::vec3& p) {
  if (particles_[particle].x == p && prev_[particle] == p) return;
  particles_[particle].x = p;
  prev_[particle] = p;
  if (owner_[particle] >= 0) Stir(owner_[particle]);
}
void RopeWorld::SetVelocity(int particle, const glm::vec3& v) {
  if (particles_[particle].v == v) return;
  particles_[particle].v = v;
  if (owner_[particle] >= 0) Stir(owner_[particle]);
}

void RopeWorld::CopyPositions(int rope, std::vector<glm::vec3>& out) const {
  if (!IsRope(rope)) {
    out.clear();
    return;
  }
  const Rope& r = ropes_[rope];
  out.resize(r.active);
  for (int k = 0; k < r.active; ++k) out[k] = particles_[r.first + k].x;
}

void RopeWorld::SetPin(int particle, const glm::vec3& from, const glm::vec3& to, bool dynamic, float compliance) {
  int rope = RopeOfParticle(particle);
  if (rope < 0) return;
  Pin* pin = nullptr;
  for (Pin& p : pins_)
    if (p.particle == particle) pin = &p;
  // A pin fed again where it already holds leaves a sleeping rope asleep (the game feeds every
  // pin every step).
  if (!pin || pin->from != from || pin->to != to || pin->dynamic != dynamic || pin->compliance != compliance) Stir(rope);
  if (!pin) pin = &pins_.emplace_back();
  *pin = Pin{particle, from, to, dynamic, compliance};
  particles_[particle].invMass = dynamic ? ropes_[rope].invMass : 0.0f;
}

void RopeWorld::ClearPin(int particle) {
  const bool held = std::erase_if(pins_, [&](const Pin& p) { return p.particle == particle; }) > 0;
  int rope = RopeOfParticle(particle);
  if (held && rope >= 0) Stir(rope);
  if (rope >= 0) particles_[particle].invMass = ropes_[rope].invMass;
}

bool RopeWorld::IsPinned(int particle) const {
  for (const Pin& p : pins_)
    if (p.particle == particle) return true;
  return false;
}

void RopeWorld::SetBoxes(std::span<const RopeBox> boxes) {
  const auto same = [](const RopeBox& a, const RopeBox& b) {
    return a.center == b.center && a.rotation == b.rotation && a.halfExtents == b.halfExtents;
  };
  if (std::equal(boxes.begin(), boxes.end(), boxes_.begin(), boxes_.end(), same)) return;
  boxes_.assign(boxes.begin(), boxes.end());
  WakeAll();
}

// ---------------------------------------------------------------------------------------------
// Stepping

namespace {

// Position-level Coulomb friction against a static surface of normal n: the particle's sliding
// this substep is cancelled up to mu x penetration.
inline void ApplyFriction(RopeWorld::Particle& p, const glm::vec3& prev, const glm::vec3& n, float pen, float mu) {
  glm::vec3 d = p.x - prev;
  glm::vec3 tang = d - n * glm::dot(d, n);
  float tl = glm::length(tang);
  if (tl < 1e-9f) return;
  p.x -= tang * std::min(mu * pen / tl, 1.0f);
}

}  // namespace

void RopeWorld::Step(float dt, bool gatherContacts) {
  if (!(dt > 0.0f)) return;
  const int substeps = std::max(def_.substeps, 1);
  const float h = dt / static_cast<float>(substeps);
  const float keep = std::max(0.0f, 1.0f - def_.damping * h);
  const float maxSpeed2 = def_.maxSpeed * def_.maxSpeed;

  if (WakeStirred()) {
    // Everything sleeps and nothing stirred it: nothing moves, and the contact list is the
    // last broad phase's pairs on the same still particles.
    for (Pin& p : pins_) p.from = p.to;
    if (gatherContacts)
      GatherContacts();
    else
      contacts_.clear();
    return;
  }
  BuildCandidates(dt);

  auto predict = [&](Particle& p, glm::vec3& prev) {
    prev = p.x;
    if (p.invMass > 0.0f) p.v = p.v * keep + def_.gravity * h;
    p.x += p.v * h;
  };
  for (const Rope& r : ropes_) {
    if (!r.alive || !r.enabled || r.asleep) continue;
    for (int i = r.first; i < r.first + r.active; ++i) predict(particles_[i], prev_[i]);
  }
  const float invH = 1.0f / h;
  for (int sub = 0; sub < substeps; ++sub) {
    ApplyPins(static_cast<float>(sub + 1) / static_cast<float>(substeps), h);
    for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) {
      const Rope& r = ropes_[id];
      if (!r.alive || !r.enabled || r.asleep) continue;
      SolveStretch(r);
      // Bending and tethers run every other substep (and always on the last): bending is soft,
      // so half the passes at twice the time step give the same stiffness, and the tethers only
      // catch the slow creep of stretch that the chain leaves. Both are a quarter of a step's
      // cost, which is what keeps four tangled ropes inside 100 us.
      const bool odd = (sub & 1) != 0 || sub == substeps - 1;
      if (odd && r.bendCompliance >= 0.0f) SolveBending(r, 2.0f * h);
      if (odd && r.tethers) SolveTethers(r);
    }
    // Contacts after the rope's own constraints, so what the player sees after each substep
    // never interpenetrates even when a taut rope is pulled into another; then the floor and
    // boxes, the new velocities and the next substep's prediction in one pass per particle.
    SolveRopeContacts();
    const bool more = sub + 1 < substeps;
    const bool floor = def_.floorEnabled;
    const float floorY = def_.floorHeight;
    const bool ceiling = def_.ceilingEnabled;
    const float ceilingY = def_.ceilingHeight;
#if defined(SNARLIX_ROPE_SCREEN)
    const contact_screen::Settle settle{floor,   floorY, def_.floorFriction, ceiling, ceilingY, invH, def_.maxSpeed, maxSpeed2, more,
                                        keep,    h,      {def_.gravity.x * h, def_.gravity.y * h, def_.gravity.z * h}};
    const bool eight = contact_screen::Enabled() && boxes_.empty();
#endif
    for (const Rope& r : ropes_) {
      if (!r.alive || !r.enabled || r.asleep) continue;
      int i = r.first;
#if defined(SNARLIX_ROPE_SCREEN)
      if (eight)
        i = contact_screen::SettleEight(reinterpret_cast<float*>(particles_.data()), reinterpret_cast<float*>(prev_.data()), i,
                                        r.first + r.active, settle);
#endif
      for (; i < r.first + r.active; ++i) {
        Particle& p = particles_[i];
        if (p.invMass > 0.0f) {
          if (floor && p.x.y < floorY + p.radius) {
            float pen = floorY + p.radius - p.x.y;
            p.x.y = floorY + p.radius;
            ApplyFriction(p, prev_[i], glm::vec3(0, 1, 0), pen, def_.floorFriction);
          }
          if (ceiling && p.x.y > ceilingY) p.x.y = ceilingY;
          if (!boxes_.empty()) CollideBoxes(p, prev_[i]);
        }
        glm::vec3 v = (p.x - prev_[i]) * invH;
        // An inextensible chain yanked by a fast reel cracks like a whip: the free end would
        // leave at several times the reel speed. The clamp keeps that a flick.
        float s2 = glm::dot(v, v);
        if (s2 > maxSpeed2) v *= def_.maxSpeed / std::sqrt(s2);
        p.v = v;
        if (more) predict(p, prev_[i]);
      }
    }
  }
  // A pin that is not fed again holds where it ended instead of replaying this step's path.
  for (Pin& p : pins_) p.from = p.to;
  FallAsleep();

  if (gatherContacts)
    GatherContacts();
  else
    contacts_.clear();
}

void RopeWorld::ApplyPins(float alpha, float h) {
  for (const Pin& pin : pins_) {
    if (ropes_[owner_[pin.particle]].asleep) continue;
    Particle& p = particles_[pin.particle];
    glm::vec3 target = glm::mix(pin.from, pin.to, alpha);
    if (!pin.dynamic) {
      p.x = target;
      continue;
    }
    glm::vec3 d = p.x - target;
    float c = glm::length(d);
    if (c < 1e-9f) continue;
    float a = pin.compliance / (h * h);
    float dl = -c / (p.invMass + a);
    p.x += d * (p.invMass * dl / c);
  }
}

namespace {

// One XPBD distance projection (one iteration, so no accumulated multiplier). `compressOnly`
// makes it one-sided: it acts only while the particles are closer than `rest`.
template <class P>
inline void ProjectDistance(P& a, P& b, float rest, float alphaTilde, bool compressOnly) {
  const float w = a.invMass + b.invMass;
  if (w <= 0.0f) return;
  const glm::vec3 d = b.x - a.x;
  const float len = glm::length(d);
  if (len < 1e-9f || (compressOnly && len >= rest)) return;
  const glm::vec3 corr = d * ((len - rest) / (len * (w + alphaTilde)));
  a.x += corr * a.invMass;
  b.x -= corr * b.invMass;
}

}  // namespace

void RopeWorld::SolveStretch(const Rope& r) {
  // Even segments first, then odd ones: within one pass no two constraints share a particle, so
  // the processor overlaps their square roots and divisions instead of waiting on a chain of
  // them (a plain sweep is latency-bound, about three times slower). The tethers carry the
  // head's correction down the rope, which a sweep from the head would otherwise have done.
  for (int parity = 0; parity < 2; ++parity) {
    int k = parity;
#if defined(SNARLIX_ROPE_SCREEN)
    if (contact_screen::Enabled())
      k = contact_screen::StretchEight(reinterpret_cast<float*>(particles_.data()), r.first, parity, r.active - 2,
                                       r.spacing, r.headRest);
#endif
    for (; k <= r.active - 2; k += 2)
      ProjectDistance(particles_[r.first + k], particles_[r.first + k + 1], SegmentRest(r, k), 0.0f, false);
  }
}

void RopeWorld::SolveBending(const Rope& r, float h) {
  // A one-sided distance constraint between particles two apart: it resists folding, never
  // straightening, and costs one square root per particle. Constraints k and k+1 never share a
  // particle with k+4 and k+5, so pairs of pairs run in two independent passes (as in stretch).
  const float a = r.bendCompliance / (h * h);
  for (int pass = 0; pass < 2; ++pass) {
    int base = 2 * pass;
#if defined(SNARLIX_ROPE_SCREEN)
    if (contact_screen::Enabled())
      base = contact_screen::BendEight(reinterpret_cast<float*>(particles_.data()), r.first, pass, r.active, r.spacing, r.headRest, a);
#endif
    for (; base + 2 < r.active; base += 4)
      for (int k = base; k < base + 2 && k + 2 < r.active; ++k)
        ProjectDistance(particles_[r.first + k], particles_[r.first + k + 2],
                        SegmentRest(r, k) + SegmentRest(r, k + 1), a, true);
  }
}

bool RopeWorld::PulledTaut(const Rope& r, float headAlong) const {
  // Two static pins nearly as far apart as the rope between them is long: the chain hangs
  // almost straight and cannot stretch much under its own weight, and the tethers would only
  // yank every particle that bends round another rope straight towards its pin, by the whole
  // bend at once, which is how a taut wound pair used to slip through itself.
  const Pin* first = nullptr;
  for (const Pin& pin : pins_) {
    if (pin.dynamic || pin.particle < r.first || pin.particle >= r.first + r.active) continue;
    if (!first) {
      first = &pin;
      continue;
    }
    auto along = [&](int particle) {
      const int k = particle - r.first;
      return k == r.active - 1 ? headAlong : static_cast<float>(k) * r.spacing;
    };
    const float rest = kTautShare * std::abs(along(pin.particle) - along(first->particle));
    const glm::vec3 d = particles_[pin.particle].x - particles_[first->particle].x;
    return glm::dot(d, d) > rest * rest;
  }
  return false;
}

void RopeWorld::SolveTethers(const Rope& r) {
  // Long-range attachments (Kim et al.): no particle may be further from a pinned particle than
  // the rest length between them. This is what keeps a long chain from stretching under its own
  // weight with only one iteration per substep.
  const float headAlong = static_cast<float>(r.active - 2) * r.spacing + r.headRest;
  if (PulledTaut(r, headAlong)) return;
  for (const Pin& pin : pins_) {
    if (pin.dynamic || pin.particle < r.first || pin.particle >= r.first + r.active) continue;
    const int ka = pin.particle - r.first;
    const glm::vec3 anchor = particles_[pin.particle].x;
    const float sa = ka == r.active - 1 ? headAlong : static_cast<float>(ka) * r.spacing;
    for (int k = 0; k < r.active; ++k) {
      Particle& p = particles_[r.first + k];
      float sk = k == r.active - 1 ? headAlong : static_cast<float>(k) * r.spacing;
      float maxLen = std::abs(sk - sa);
      glm::vec3 d = p.x - anchor;
      float len2 = glm::dot(d, d);
      if (len2 <= maxLen * maxLen || p.invMass <= 0.0f) continue;
      // At most half the particle's radius in one pass. A rope bent round another is stretched
      // by the bend; when its pins come close enough for its tethers to act again (a carry under
      // its head), they would pull it straight by the whole bend at once, through the rope it
      // bends round. Half a radius on each of two ropes closes less than their radii together,
      // which the contacts still push back; the creep the tethers are for is far slower.
      const float len = std::sqrt(len2);
      const float step = kTetherStep * p.radius;
      if (len - maxLen <= step)
        p.x = anchor + d * (maxLen / len);
      else
        p.x -= d * (step / len);
    }
  }
}

void RopeWorld::CollideBoxes(Particle& p, const glm::vec3& prev) {
  for (const RopeBox& box : boxes_) {
    glm::quat inv = glm::conjugate(box.rotation);
    glm::vec3 local = inv * (p.x - box.center);
    const glm::vec3& hx = box.halfExtents;
    if (std::abs(local.x) > hx.x + p.radius || std::abs(local.y) > hx.y + p.radius ||
        std::abs(local.z) > hx.z + p.radius)
      continue;
    glm::vec3 q = glm::clamp(local, -hx, hx);
    glm::vec3 nLocal;
    float pen;
    if (q == local) {  // centre inside: leave through the nearest face
      glm::vec3 gap = hx - glm::abs(local);
      int axis = gap.x < gap.y ? (gap.x < gap.z ? 0 : 2) : (gap.y < gap.z ? 1 : 2);
      nLocal = glm::vec3(0.0f);
      nLocal[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
      pen = gap[axis] + p.radius;
    } else {
      glm::vec3 d = local - q;
      float dist = glm::length(d);
      if (dist >= p.radius) continue;
      nLocal = d / dist;
      pen = p.radius - dist;
    }
    glm::vec3 n = box.rotation * nLocal;
    p.x += n * pen;
    ApplyFriction(p, prev, n, pen, def_.boxFriction);
  }
}

}  // namespace plat
