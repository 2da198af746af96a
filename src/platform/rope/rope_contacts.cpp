// Rope against rope: the broad phase, the capsule contacts solved every substep, and the
// contact list the collision event hands out. Split from rope_world.cpp, which keeps the chain
// itself (integration, stretch, bending, tethers, pins, cursor, floor and boxes).
#include <algorithm>
#include <cmath>

#include "platform/rope/rope_world.h"

namespace plat {

namespace {

inline float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }  // minss/maxss, no branch

// Closest points of segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection 5.1.9). Rope
// segments are never degenerate in practice, so the common path takes two reciprocals and the
// clamps, which is most of what a contact costs.
inline __attribute__((always_inline)) void ClosestSegmentParams(const glm::vec3& p1, const glm::vec3& q1,
                                                                const glm::vec3& p2, const glm::vec3& q2, float& s,
                                                                float& t) {
  const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float eps = 1e-12f;
  if (a <= eps || e <= eps) [[unlikely]] {
    if (a <= eps && e <= eps) {
      s = t = 0.0f;
    } else if (a <= eps) {
      s = 0.0f;
      t = Clamp01(f / e);
    } else {
      t = 0.0f;
      s = Clamp01(-glm::dot(d1, r) / a);
    }
    return;
  }
  const float c = glm::dot(d1, r);
  const float b = glm::dot(d1, d2);
  const float denom = a * e - b * b;
  const float invA = 1.0f / a;
  s = denom > eps * a * e ? Clamp01((b * f - c * e) / denom) : 0.0f;
  t = (b * s + f) / e;
  if (t < 0.0f) {
    t = 0.0f;
    s = Clamp01(-c * invA);
  } else if (t > 1.0f) {
    t = 1.0f;
    s = Clamp01((b - c) * invA);
  }
}

inline bool Overlap(const glm::vec3& alo, const glm::vec3& ahi, const glm::vec3& blo, const glm::vec3& bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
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
  const int substeps = std::max(def_.substeps, 1);
  // How far a rope may travel during this step, one figure for the whole rope: its fastest
  // particle, plus what a moving pin or a shrinking rest length drags along through the tethers
  // even while its velocities are still zero. One figure per rope keeps the pair filter below
  // monotonic along a rope, which the duplicate skip in SolveRopeContacts relies on.
  for (Rope& r : ropes_) r.drag = 0.0f;
  for (const Pin& pin : pins_) {
    Rope& r = ropes_[owner_[pin.particle]];
    r.drag = std::max(r.drag, glm::length(pin.to - particles_[pin.particle].x));
  }
  for (Rope& r : ropes_) {
    if (!r.alive) continue;
    float rest = static_cast<float>(r.active - 2) * r.spacing + r.headRest;
    float speed2 = 0.0f;
    for (int i = r.first; i < r.first + r.active; ++i) speed2 = std::max(speed2, glm::dot(particles_[i].v, particles_[i].v));
    r.drag += std::max(0.0f, r.lastRest - rest) + std::sqrt(speed2) * dt * 1.5f;
    r.lastRest = rest;
  }
  segments_.clear();
  for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) {
    const Rope& r = ropes_[id];
    if (!r.alive || !r.enabled) continue;
    const float grow = r.radius + 0.5f * def_.contactMargin + r.drag;
    for (int i = r.first; i + 1 < r.first + r.active; ++i) {
      const glm::vec3& a = particles_[i].x;
      const glm::vec3& b = particles_[i + 1].x;
      segments_.push_back(Segment{glm::min(a, b) - grow, i, glm::max(a, b) + grow, id, r.drag, 0.5f * glm::length(b - a)});
    }
  }
  pairs_.clear();
  // Ropes that share one phase cannot collide at all: nothing to look for.
  int phases = 0, firstPhase = 0;
  for (const Rope& r : ropes_) {
    if (!r.alive || !r.enabled) continue;
    if (phases == 0 || r.phase != firstPhase) ++phases;
    if (phases == 1) firstPhase = r.phase;
  }
  if (phases < 2) return;
  // Bounding boxes of runs of kChunk consecutive segments, tested rope against rope, and only
  // overlapping runs are opened. A rope is a chain, so its runs are compact; this beats the
  // uniform grid and sweep-and-prune over single segments I tried first, which both paid for the
  // rope slack piled on the floor, where a rope's own segments crowd every cell and every axis.
  // The runs themselves are paired by sort-and-sweep along the axis they spread most on, not
  // all against all; the overlapping pairs are then opened in the order the all-against-all
  // loop visits them (run index, then segment), so the candidate list is the same.
  chunks_.clear();
  for (int begin = 0; begin < static_cast<int>(segments_.size());) {
    const int rope = segments_[begin].rope;
    int end = begin;
    Chunk c{segments_[begin].lo, begin, segments_[begin].hi, begin, rope};
    while (end < static_cast<int>(segments_.size()) && end - begin < kChunk && segments_[end].rope == rope) {
      c.lo = glm::min(c.lo, segments_[end].lo);
      c.hi = glm::max(c.hi, segments_[end].hi);
      ++end;
    }
    c.end = end;
    chunks_.push_back(c);
    begin = end;
  }
  SweepChunks();
  for (const auto& [ci, cj] : chunkPairs_) {
    const Chunk& ca = chunks_[ci];
    const Chunk& cb = chunks_[cj];
    for (int i = ca.begin; i < ca.end; ++i) {
      const Segment& a = segments_[i];
      if (!Overlap(a.lo, a.hi, cb.lo, cb.hi)) continue;
      for (int j = cb.begin; j < cb.end; ++j) {
        const Segment& b = segments_[j];
        if (!Overlap(a.lo, a.hi, b.lo, b.hi)) continue;
        const Particle* pa = &particles_[a.particle];
        const Particle* pb = &particles_[b.particle];
        const float threshold = a.reach + b.reach + def_.contactMargin;
        // Midpoints (the boxes' centres) further apart than both half lengths, both radii and
        // the threshold: no closer point pair can be within it.
        const glm::vec3 mid = (a.lo + a.hi - b.lo - b.hi) * 0.5f;
        const float bound = a.half + b.half + pa->radius + pb->radius + threshold;
        if (glm::dot(mid, mid) > bound * bound) continue;
        // The exact gap now against how far both may travel this step: most boxes that
        // overlap belong to capsules that cannot meet before the next broad phase, and
        // dropping them here saves a closest-point test in every substep.
        float s, t;
        ClosestSegmentParams(pa[0].x, pa[1].x, pb[0].x, pb[1].x, s, t);
        const glm::vec3 diff = glm::mix(pa[0].x, pa[1].x, s) - glm::mix(pb[0].x, pb[1].x, t);
        const float dist = glm::length(diff);
        const float gap = dist - pa->radius - pb->radius;
        if (gap > threshold) continue;
        // At least 1 mm per substep: a rope at rest at the step's start still gets pushed by
        // its other contacts during the step.
        const float motion = std::max((a.reach + b.reach) / static_cast<float>(substeps), 1e-3f);
        const glm::vec3 side = dist > 1e-7f ? diff * (1.0f / dist) : FallbackNormal(pa[1].x - pa[0].x, pb[1].x - pb[0].x);
        pairs_.push_back(Pair{a.particle, b.particle, motion, 0, side,
                              static_cast<std::uint8_t>(a.particle > ropes_[a.rope].first),
                              static_cast<std::uint8_t>(b.particle > ropes_[b.rope].first), 0});
      }
    }
  }
}

void RopeWorld::SweepChunks() {
  chunkPairs_.clear();
  const int n = static_cast<int>(chunks_.size());
  if (n < 2) return;
  // The axis along which the runs' centres spread most separates them best.
  glm::vec3 mean(0.0f), sq(0.0f);
  for (const Chunk& c : chunks_) {
    const glm::vec3 m = (c.lo + c.hi) * 0.5f;
    mean += m;
    sq += m * m;
  }
  mean /= static_cast<float>(n);
  const glm::vec3 spread = sq / static_cast<float>(n) - mean * mean;
  const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
  sweepOrder_.resize(n);
  for (int i = 0; i < n; ++i) sweepOrder_[i] = i;
  std::sort(sweepOrder_.begin(), sweepOrder_.end(),
            [&](int a, int b) { return chunks_[a].lo[axis] < chunks_[b].lo[axis]; });
  for (int k = 0; k < n; ++k) {
    const Chunk& ca = chunks_[sweepOrder_[k]];
    const int phaseA = ropes_[ca.rope].phase;
    for (int m = k + 1; m < n && chunks_[sweepOrder_[m]].lo[axis] <= ca.hi[axis]; ++m) {
      const Chunk& cb = chunks_[sweepOrder_[m]];
      if (cb.rope == ca.rope || ropes_[cb.rope].phase == phaseA || !Overlap(ca.lo, ca.hi, cb.lo, cb.hi)) continue;
      chunkPairs_.push_back(std::minmax(sweepOrder_[k], sweepOrder_[m]));
    }
  }
  std::sort(chunkPairs_.begin(), chunkPairs_.end());
}

void RopeWorld::SolveRopeContacts(bool again) {
  const float mu = def_.ropeFriction;
  for (Pair& pr : pairs_) {
    if (again) {
      if (!pr.touching) continue;
    } else {
      pr.touching = 0;
      if (pr.wait > 0) {
        --pr.wait;
        continue;
      }
    }
    const int i = pr.a;
    const int j = pr.b;
    Particle& a0 = particles_[i];
    Particle& a1 = particles_[i + 1];
    Particle& b0 = particles_[j];
    Particle& b1 = particles_[j + 1];
    float s, t;
    ClosestSegmentParams(a0.x, a1.x, b0.x, b1.x, s, t);
    // Closest at the start of a segment that has a predecessor: the predecessor's pair holds a
    // contact at least as deep through the shared particle, so this one would only repeat it.
    if ((s == 0.0f && pr.hasPrevA) || (t == 0.0f && pr.hasPrevB)) continue;
    glm::vec3 pa = glm::mix(a0.x, a1.x, s);
    glm::vec3 pb = glm::mix(b0.x, b1.x, t);
    glm::vec3 diff = pa - pb;
    float dist = glm::length(diff);
    // Two taut ropes wound round each other are pulled into one another by their own chains
    // harder than one contact pass can push them out in one go; once the closest points have
    // changed sides the plain normal would finish pushing them through, and the winding would
    // be lost. The side they were on when the step began is kept instead: past it, the pair is
    // pushed back the whole way, so ropes never pass through each other however hard they pull.
    const float along = glm::dot(diff, pr.side);
    const bool passed = along < 0.0f;
    if (passed) dist = along;
    float c = dist - (a0.radius + b0.radius);
    if (c >= 0.0f) {
      // Apart by c: at the step's motion bound they cannot touch for this many more substeps.
      if (!again) pr.wait = static_cast<int>(std::min(c / pr.motion, 64.0f)) - 1;
      continue;
    }
    pr.touching = 1;
    const float wa0 = a0.invMass * (1 - s), wa1 = a1.invMass * s;
    const float wb0 = b0.invMass * (1 - t), wb1 = b1.invMass * t;
    const float w = wa0 * (1 - s) + wa1 * s + wb0 * (1 - t) + wb1 * t;
    if (w <= 0.0f) continue;
    const float invW = 1.0f / w;
    glm::vec3 n = passed ? pr.side : (dist > 1e-7f ? diff * (1.0f / dist) : pr.side);
    glm::vec3 dn = n * (-c * invW);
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
    glm::vec3 dt = tang * (std::min(limit / tl, 1.0f) * invW);
    a0.x -= dt * wa0;
    a1.x -= dt * wa1;
    b0.x += dt * wb0;
    b1.x += dt * wb1;
  }
}

void RopeWorld::GatherContacts() {
  contacts_.clear();
  std::size_t size = 64;
  while (size < 2 * pairs_.size()) size *= 2;
  dedupe_.assign(size, -1);  // grows with the pairs; steady steps reuse it
  const float margin = def_.contactMargin;
  for (const Pair& pr : pairs_) {
    const int i = pr.a;
    const int j = pr.b;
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
    // Neighbouring segment pairs often name the same particle pair; keep its closest entry.
    // The table is sized to twice the pairs, so probing always ends.
    const std::size_t mask = dedupe_.size() - 1;
    std::size_t slot = (static_cast<std::size_t>(pa) * 73856093u ^ static_cast<std::size_t>(pb) * 19349663u) & mask;
    while (dedupe_[slot] >= 0 && !(contacts_[dedupe_[slot]].particleA == pa && contacts_[dedupe_[slot]].particleB == pb))
      slot = (slot + 1) & mask;
    if (dedupe_[slot] >= 0) {
      Contact& known = contacts_[dedupe_[slot]];
      if (c < known.distance) {
        known.distance = c;
        known.normal = n;
        contacts_[dedupe_[slot] + 1].distance = c;
        contacts_[dedupe_[slot] + 1].normal = -n;
      }
      continue;
    }
    dedupe_[slot] = static_cast<int>(contacts_.size());
    contacts_.push_back(Contact{pa, pb, c, n});
    contacts_.push_back(Contact{pb, pa, c, -n});
  }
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
