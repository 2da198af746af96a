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

}  // namespace

RopeWorld::RopeWorld(const SolverDef& def) : def_(def) {
  pairs_.reserve(1024);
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
  if (enabled) {
    // Whatever moved while it slept must not become a velocity.
    for (int k = 0; k < r.active; ++k) prev_[r.first + k] = particles_[r.first + k].x;
  }
}

bool RopeWorld::RopeEnabled(int rope) const { return IsRope(rope) && ropes_[rope].enabled; }
void RopeWorld::SetPhase(int rope, int phase) {
  if (IsRope(rope)) ropes_[rope].phase = phase;
}
int RopeWorld::Phase(int rope) const { return IsRope(rope) ? ropes_[rope].phase : 0; }

void RopeWorld::SetRadius(int rope, float radius) {
  if (!IsRope(rope) || radius <= 0.0f || ropes_[rope].radius == radius) return;
  Rope& r = ropes_[rope];
  r.radius = radius;
  for (int k = 0; k < r.capacity; ++k) particles_[r.first + k].radius = radius;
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
  r.headRest = length - static_cast<float>(r.active - 2) * r.spacing;
  while (r.headRest > kHeadMax * r.spacing && r.active < r.capacity) InsertBeforeHead(r);
  while (r.headRest < kHeadMin * r.spacing && r.active > 2) RemoveBeforeHead(r);
  // Two particles at the clamp: the head segment carries all of it.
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
  particles_[particle].x = p;
  prev_[particle] = p;
}
void RopeWorld::SetVelocity(int particle, const glm::vec3& v) { particles_[particle].v = v; }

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
  if (!pin) pin = &pins_.emplace_back();
  *pin = Pin{particle, from, to, dynamic, compliance};
  particles_[particle].invMass = dynamic ? ropes_[rope].invMass : 0.0f;
}

void RopeWorld::ClearPin(int particle) {
  std::erase_if(pins_, [&](const Pin& p) { return p.particle == particle; });
  int rope = RopeOfParticle(particle);
  if (rope >= 0) particles_[particle].invMass = ropes_[rope].invMass;
}

bool RopeWorld::IsPinned(int particle) const {
  for (const Pin& p : pins_)
    if (p.particle == particle) return true;
  return false;
}

void RopeWorld::SetBoxes(std::span<const RopeBox> boxes) { boxes_.assign(boxes.begin(), boxes.end()); }

// ---------------------------------------------------------------------------------------------
// Stepping

void RopeWorld::Step(float dt, bool gatherContacts) {
  if (!(dt > 0.0f)) return;
  const int substeps = std::max(def_.substeps, 1);
  const float h = dt / static_cast<float>(substeps);
  const float keep = std::max(0.0f, 1.0f - def_.damping * h);
  const float maxSpeed2 = def_.maxSpeed * def_.maxSpeed;

  BuildCandidates(dt);

  for (int sub = 0; sub < substeps; ++sub) {
    for (const Rope& r : ropes_) {
      if (!r.alive || !r.enabled) continue;
      for (int i = r.first; i < r.first + r.active; ++i) {
        Particle& p = particles_[i];
        prev_[i] = p.x;
        if (p.invMass > 0.0f) p.v = p.v * keep + def_.gravity * h;
        p.x += p.v * h;
      }
    }
    ApplyPins(static_cast<float>(sub + 1) / static_cast<float>(substeps), h);
    for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) {
      const Rope& r = ropes_[id];
      if (!r.alive || !r.enabled) continue;
      SolveStretch(r);
      if (r.bendCompliance >= 0.0f) SolveBending(r, h);
      if (r.tethers) SolveTethers(r);
    }
    // Contacts last, so what the player sees after each substep never interpenetrates even when
    // a taut rope's constraints pull it into another.
    SolveRopeContacts();
    SolveColliders();
    const float invH = 1.0f / h;
    for (const Rope& r : ropes_) {
      if (!r.alive || !r.enabled) continue;
      for (int i = r.first; i < r.first + r.active; ++i) {
        glm::vec3 v = (particles_[i].x - prev_[i]) * invH;
        // An inextensible chain yanked by a fast reel cracks like a whip: the free end would
        // leave at several times the reel speed. The clamp keeps that a flick.
        float s2 = glm::dot(v, v);
        if (s2 > maxSpeed2) v *= def_.maxSpeed / std::sqrt(s2);
        particles_[i].v = v;
      }
    }
  }
  // A pin that is not fed again holds where it ended instead of replaying this step's path.
  for (Pin& p : pins_) p.from = p.to;

  if (gatherContacts)
    GatherContacts();
  else
    contacts_.clear();
}

void RopeWorld::ApplyPins(float alpha, float h) {
  for (const Pin& pin : pins_) {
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
  for (int parity = 0; parity < 2; ++parity)
    for (int k = parity; k <= r.active - 2; k += 2)
      ProjectDistance(particles_[r.first + k], particles_[r.first + k + 1], SegmentRest(r, k), 0.0f, false);
}

void RopeWorld::SolveBending(const Rope& r, float h) {
  // A one-sided distance constraint between particles two apart: it resists folding, never
  // straightening, and costs one square root per particle. Constraints k and k+1 never share a
  // particle with k+4 and k+5, so pairs of pairs run in two independent passes (as in stretch).
  const float a = r.bendCompliance / (h * h);
  for (int pass = 0; pass < 2; ++pass)
    for (int base = 2 * pass; base + 2 < r.active; base += 4)
      for (int k = base; k < base + 2 && k + 2 < r.active; ++k)
        ProjectDistance(particles_[r.first + k], particles_[r.first + k + 2],
                        SegmentRest(r, k) + SegmentRest(r, k + 1), a, true);
}

void RopeWorld::SolveTethers(const Rope& r) {
  // Long-range attachments (Kim et al.): no particle may be further from a pinned particle than
  // the rest length between them. This is what keeps a long chain from stretching under its own
  // weight with only one iteration per substep.
  const float headAlong = static_cast<float>(r.active - 2) * r.spacing + r.headRest;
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
      p.x = anchor + d * (maxLen / std::sqrt(len2));
    }
  }
}

namespace {

// Closest points of segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection 5.1.9).
inline __attribute__((always_inline)) void ClosestSegmentParams(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2,
                          float& s, float& t) {
  const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float eps = 1e-12f;
  if (a <= eps && e <= eps) {
    s = t = 0.0f;
    return;
  }
  if (a <= eps) {
    s = 0.0f;
    t = std::clamp(f / e, 0.0f, 1.0f);
    return;
  }
  const float c = glm::dot(d1, r);
  if (e <= eps) {
    t = 0.0f;
    s = std::clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  const float b = glm::dot(d1, d2);
  const float denom = a * e - b * b;
  s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
  t = (b * s + f) / e;
  if (t < 0.0f) {
    t = 0.0f;
    s = std::clamp(-c / a, 0.0f, 1.0f);
  } else if (t > 1.0f) {
    t = 1.0f;
    s = std::clamp((b - c) / a, 0.0f, 1.0f);
  }
}

// Normal from B to A for coincident closest points: anything perpendicular to both segments.
glm::vec3 FallbackNormal(const glm::vec3& da, const glm::vec3& db) {
  glm::vec3 n = glm::cross(da, db);
  float l = glm::length(n);
  if (l > 1e-9f) return n / l;
  n = glm::cross(da, glm::vec3(0, 0, 1));
  l = glm::length(n);
  return l > 1e-9f ? n / l : glm::vec3(1, 0, 0);
}

}  // namespace

void RopeWorld::BuildCandidates(float dt) {
  segments_.clear();
  // How far each particle may travel during this step; pins may jump (a teleported target).
  for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) {
    const Rope& r = ropes_[id];
    if (!r.alive || !r.enabled) continue;
    for (int k = 0; k + 1 < r.active; ++k) {
      int i = r.first + k;
      const Particle& a = particles_[i];
      const Particle& b = particles_[i + 1];
      float reach = std::max(glm::length(a.v), glm::length(b.v)) * dt * 1.5f;
      float grow = r.radius + 0.5f * def_.contactMargin + reach;
      segments_.push_back(Segment{glm::min(a.x, b.x) - grow, i, glm::max(a.x, b.x) + grow, id});
    }
  }
  // A moving pin or a shrinking rope drags the whole rope along through its tethers, even when
  // its velocities are still zero: every segment of the rope may travel that far this step.
  for (Rope& r : ropes_) r.drag = 0.0f;
  for (const Pin& pin : pins_) {
    Rope& r = ropes_[owner_[pin.particle]];
    r.drag = std::max(r.drag, glm::length(pin.to - particles_[pin.particle].x));
  }
  for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) {
    Rope& r = ropes_[id];
    if (!r.alive) continue;
    float rest = static_cast<float>(r.active - 2) * r.spacing + r.headRest;
    r.drag += std::max(0.0f, r.lastRest - rest);
    r.lastRest = rest;
  }
  for (Segment& s : segments_) {
    float d = ropes_[s.rope].drag;
    s.lo -= glm::vec3(d);
    s.hi += glm::vec3(d);
  }
  // Uniform grid, hashed: each segment's box is entered into every cell it overlaps, entries are
  // counting-sorted by bucket, and pairs are tested within a bucket. I tried sweep and prune
  // first; it turns quadratic on the rope slack piled on the floor, where every segment overlaps
  // every other along any one axis. A pair is kept only in the bucket of the cell holding the
  // low corner of the two boxes' overlap, so it is found once however many cells they share.
  float cell = 0.0f;
  for (const Segment& sg : segments_) {
    glm::vec3 e = sg.hi - sg.lo;
    cell = std::max(cell, std::max(e.x, std::max(e.y, e.z)));
  }
  cell = std::max(cell * 1.5f, 1e-3f);  // fewer entries per segment, a few more per bucket
  const float inv = 1.0f / cell;
  auto cellOf = [inv](float v) { return static_cast<int>(std::floor(v * inv)); };
  auto hash = [](int x, int y, int z) {
    return static_cast<int>((static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                             static_cast<unsigned>(z) * 83492791u) &
                            (kBuckets - 1));
  };
  cellEntries_.clear();
  for (int si = 0; si < static_cast<int>(segments_.size()); ++si) {
    const Segment& sg = segments_[si];
    int x0 = cellOf(sg.lo.x), x1 = cellOf(sg.hi.x);
    int y0 = cellOf(sg.lo.y), y1 = cellOf(sg.hi.y);
    int z0 = cellOf(sg.lo.z), z1 = cellOf(sg.hi.z);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int z = z0; z <= z1; ++z) cellEntries_.push_back(CellEntry{hash(x, y, z), si});
  }
  bucketStart_.assign(kBuckets + 1, 0);
  for (const CellEntry& e : cellEntries_) ++bucketStart_[e.bucket + 1];
  for (int b = 0; b < kBuckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  sortedEntries_.resize(cellEntries_.size());
  bucketFill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const CellEntry& e : cellEntries_) sortedEntries_[bucketFill_[e.bucket]++] = e.segment;

  pairs_.clear();
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    const int begin = bucketStart_[bucket], end = bucketStart_[bucket + 1];
    for (int i = begin; i + 1 < end; ++i) {
      const Segment& a = segments_[sortedEntries_[i]];
      const int phaseA = ropes_[a.rope].phase;
      for (int j = i + 1; j < end; ++j) {
        const Segment& b = segments_[sortedEntries_[j]];
        if (b.rope == a.rope || ropes_[b.rope].phase == phaseA) continue;
        if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.y > b.hi.y || b.lo.y > a.hi.y || a.lo.z > b.hi.z ||
            b.lo.z > a.hi.z)
          continue;
        glm::vec3 corner = glm::max(a.lo, b.lo);
        if (hash(cellOf(corner.x), cellOf(corner.y), cellOf(corner.z)) != bucket) continue;
        // Segments keep their length within a step (the constraints see to it), so half of
        // each length with some slack plus both radii bounds where their closest points can be.
        const Particle* pa = &particles_[a.particle];
        const Particle* pb = &particles_[b.particle];
        float reach = 0.6f * (glm::length(pa[1].x - pa[0].x) + glm::length(pb[1].x - pb[0].x)) + pa->radius +
                      pb->radius + def_.contactMargin;
        pairs_.push_back(Pair{sortedEntries_[i], sortedEntries_[j], reach * reach});
      }
    }
  }
}

void RopeWorld::SolveRopeContacts() {
  const float mu = def_.ropeFriction;
  for (const Pair& pr : pairs_) {
    const int i = segments_[pr.a].particle;
    const int j = segments_[pr.b].particle;
    Particle& a0 = particles_[i];
    Particle& a1 = particles_[i + 1];
    Particle& b0 = particles_[j];
    Particle& b1 = particles_[j + 1];
    glm::vec3 mid = (a0.x + a1.x - b0.x - b1.x) * 0.5f;
    if (glm::dot(mid, mid) > pr.reach2) continue;
    float s, t;
    ClosestSegmentParams(a0.x, a1.x, b0.x, b1.x, s, t);
    // Closest at the start of a segment that has a predecessor: the predecessor's pair holds a
    // contact at least as deep through the shared particle, so this one would only repeat it.
    if ((s == 0.0f && segments_[pr.a].particle > ropes_[segments_[pr.a].rope].first) ||
        (t == 0.0f && segments_[pr.b].particle > ropes_[segments_[pr.b].rope].first))
      continue;
    glm::vec3 pa = glm::mix(a0.x, a1.x, s);
    glm::vec3 pb = glm::mix(b0.x, b1.x, t);
    glm::vec3 diff = pa - pb;
    float dist = glm::length(diff);
    float c = dist - (a0.radius + b0.radius);
    if (c >= 0.0f) continue;
    const float wa0 = a0.invMass * (1 - s), wa1 = a1.invMass * s;
    const float wb0 = b0.invMass * (1 - t), wb1 = b1.invMass * t;
    const float w = wa0 * (1 - s) + wa1 * s + wb0 * (1 - t) + wb1 * t;
    if (w <= 0.0f) continue;
    glm::vec3 n = dist > 1e-7f ? diff / dist : FallbackNormal(a1.x - a0.x, b1.x - b0.x);
    glm::vec3 dn = n * (-c / w);
    a0.x += dn * wa0;
    a1.x += dn * wa1;
    b0.x -= dn * wb0;
    b1.x -= dn * wb1;
    // Position-level Coulomb friction on the relative motion of the two contact points during
    // this substep: cancelled inside the cone, limited to mu x penetration outside it.
    glm::vec3 da = glm::mix(a0.x - prev_[i], a1.x - prev_[i + 1], s);
    glm::vec3 db = glm::mix(b0.x - prev_[j], b1.x - prev_[j + 1], t);
    glm::vec3 rel = da - db;
    glm::vec3 tang = rel - n * glm::dot(rel, n);
    float tl = glm::length(tang);
    if (tl < 1e-9f) continue;
    float limit = mu * -c;
    glm::vec3 dt = tang * (std::min(limit / tl, 1.0f) / w);
    a0.x -= dt * wa0;
    a1.x -= dt * wa1;
    b0.x += dt * wb0;
    b1.x += dt * wb1;
  }
}

void RopeWorld::SolveColliders() {
  auto friction = [](Particle& p, const glm::vec3& prev, const glm::vec3& n, float pen, float mu) {
    glm::vec3 d = p.x - prev;
    glm::vec3 tang = d - n * glm::dot(d, n);
    float tl = glm::length(tang);
    if (tl < 1e-9f) return;
    p.x -= tang * std::min(mu * pen / tl, 1.0f);
  };
  const bool floor = def_.floorEnabled;
  const float fy = def_.floorHeight;
  for (const Rope& r : ropes_) {
    if (!r.alive || !r.enabled) continue;
    for (int i = r.first; i < r.first + r.active; ++i) {
      Particle& p = particles_[i];
      if (p.invMass <= 0.0f) continue;
      if (floor && p.x.y < fy + p.radius) {
        float pen = fy + p.radius - p.x.y;
        p.x.y = fy + p.radius;
        friction(p, prev_[i], glm::vec3(0, 1, 0), pen, def_.floorFriction);
      }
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
        friction(p, prev_[i], n, pen, def_.boxFriction);
      }
    }
  }
}

void RopeWorld::GatherContacts() {
  contacts_.clear();
  const float margin = def_.contactMargin;
  for (const Pair& pr : pairs_) {
    const int i = segments_[pr.a].particle;
    const int j = segments_[pr.b].particle;
    const Particle& a0 = particles_[i];
    const Particle& a1 = particles_[i + 1];
    const Particle& b0 = particles_[j];
    const Particle& b1 = particles_[j + 1];
    float s, t;
    ClosestSegmentParams(a0.x, a1.x, b0.x, b1.x, s, t);
    glm::vec3 diff = glm::mix(a0.x, a1.x, s) - glm::mix(b0.x, b1.x, t);
    float dist = glm::length(diff);
    float c = dist - (a0.radius + b0.radius);
    if (c >= margin) continue;
    glm::vec3 n = dist > 1e-7f ? diff / dist : FallbackNormal(a1.x - a0.x, b1.x - b0.x);
    int pa = s < 0.5f ? i : i + 1;
    int pb = t < 0.5f ? j : j + 1;
    contacts_.push_back(Contact{pa, pb, c, n});
    contacts_.push_back(Contact{pb, pa, c, -n});
  }
  // Neighbouring segment pairs often name the same particle pair; keep its closest entry.
  std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
    if (x.particleA != y.particleA) return x.particleA < y.particleA;
    if (x.particleB != y.particleB) return x.particleB < y.particleB;
    return x.distance < y.distance;
  });
  auto last = std::unique(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
    return x.particleA == y.particleA && x.particleB == y.particleB;
  });
  contacts_.erase(last, contacts_.end());
}

float RopeWorld::RopeDistance(int ropeA, int ropeB) const {
  float best = 1e30f;
  if (!IsRope(ropeA) || !IsRope(ropeB)) return best;
  const Rope& ra = ropes_[ropeA];
  const Rope& rb = ropes_[ropeB];
  for (int i = ra.first; i + 1 < ra.first + ra.active; ++i) {
    for (int j = rb.first; j + 1 < rb.first + rb.active; ++j) {
      float s, t;
      const glm::vec3 &a0 = particles_[i].x, &a1 = particles_[i + 1].x;
      const glm::vec3 &b0 = particles_[j].x, &b1 = particles_[j + 1].x;
      ClosestSegmentParams(a0, a1, b0, b1, s, t);
      best = std::min(best, glm::length(glm::mix(a0, a1, s) - glm::mix(b0, b1, t)) - ra.radius - rb.radius);
    }
  }
  return best;
}

}  // namespace plat
