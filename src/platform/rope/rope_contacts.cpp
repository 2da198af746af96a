// Rope against rope: the broad phase, the capsule contacts solved every substep, and the
// contact list the collision event hands out. Split from rope_world.cpp, which keeps the chain
// itself (integration, stretch, bending, tethers, pins, cursor, floor and boxes).
#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rope/rope_contact_screen.h"
#include "platform/rope/rope_world.h"

namespace plat {

static_assert(sizeof(RopeWorld::Particle) == 8 * sizeof(float) && offsetof(RopeWorld::Particle, x) == 0,
              "the contact screen reads particles as eight floats, the position first");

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

// The next pair's screen reads these particles back at once, sixteen bytes each (position and
// inverse mass); written as one store of the same sixteen bytes, the read is served from the
// store itself instead of waiting until a three-float store has reached the cache.
inline void StorePosition(RopeWorld::Particle& p, const glm::vec3& x) {
#if defined(__SSE2__)
  _mm_storeu_ps(&p.x.x, _mm_setr_ps(x.x, x.y, x.z, p.invMass));
#else
  p.x = x;
#endif
}

bool& ScreenSwitch() {
  static bool on = contact_screen::Available();
  return on;
}

}  // namespace

namespace contact_screen {

bool Available() {
#if defined(SNARLIX_ROPE_SCREEN)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
bool Enabled() { return ScreenSwitch(); }
void SetEnabled(bool on) { ScreenSwitch() = on && Available(); }

}  // namespace contact_screen

void RopeWorld::BuildCandidates(float dt) {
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
  segmentLanes_.Fill(segments_, particles_, ropes_);
  pairs_.clear();
  restingA_.clear();
  restingB_.clear();
  reachLimit_.clear();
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
      contact_screen::Near lanes;
      for (unsigned near = NearSegments(i, cb, lanes); near != 0; near &= near - 1) {
        const int m = __builtin_ctz(near);
        pairs_.push_back(a.particle, segments_[cb.begin + m].particle, lanes.motion[m], lanes.radii[m],
                         segmentLanes_.prev[i] * contact_screen::kPrevA | segmentLanes_.prev[cb.begin + m] * contact_screen::kPrevB);
        reachLimit_.push_back(lanes.limit[m]);
      }
    }
  }
  KeepPairsInReach();
}

void RopeWorld::SegmentLanes::Fill(const std::vector<Segment>& segments, const std::vector<Particle>& particles,
                                   const std::vector<Rope>& ropes) {
  for (auto* v : {&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2], &half, &reach, &radius}) v->clear();
  prev.clear();
  for (const Segment& s : segments) {
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis].push_back(s.lo[axis]);
      hi[axis].push_back(s.hi[axis]);
    }
    half.push_back(s.half);
    reach.push_back(s.reach);
    radius.push_back(particles[s.particle].radius);
    prev.push_back(s.particle > ropes[s.rope].first ? 1 : 0);
  }
  // The eight-wide test reads a whole run's width past the last segment.
  for (auto* v : {&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2], &half, &reach, &radius}) v->resize(v->size() + 8, 0.0f);
}

unsigned RopeWorld::NearSegments(int a, const Chunk& run, contact_screen::Near& out) const {
  const int substeps = std::max(def_.substeps, 1);
#if defined(SNARLIX_ROPE_SCREEN)
  if (contact_screen::Enabled()) {
    const SegmentLanes& l = segmentLanes_;
    const contact_screen::Segments in{{l.lo[0].data(), l.lo[1].data(), l.lo[2].data()},
                                      {l.hi[0].data(), l.hi[1].data(), l.hi[2].data()},
                                      l.half.data(),
                                      l.reach.data(),
                                      l.radius.data()};
    return contact_screen::NearSegments(in, a, run.begin, run.end, def_.contactMargin, static_cast<float>(substeps), out);
  }
#endif
  const Segment& sa = segments_[a];
  unsigned near = 0;
  for (int j = run.begin; j < run.end; ++j) {
    const Segment& b = segments_[j];
    if (!Overlap(sa.lo, sa.hi, b.lo, b.hi)) continue;
    const float ra = particles_[sa.particle].radius, rb = particles_[b.particle].radius;
    const float threshold = sa.reach + b.reach + def_.contactMargin;
    // Midpoints (the boxes' centres) further apart than both half lengths, both radii and the
    // threshold: no closer point pair can be within it.
    const glm::vec3 mid = (sa.lo + sa.hi - b.lo - b.hi) * 0.5f;
    const float bound = sa.half + b.half + ra + rb + threshold;
    if (glm::dot(mid, mid) > bound * bound) continue;
    const int m = j - run.begin;
    near |= 1u << m;
    // At least 1 mm per substep: a rope at rest at the step's start still gets pushed by its
    // other contacts during the step.
    out.motion[m] = std::max((sa.reach + b.reach) / static_cast<float>(substeps), 1e-3f);
    out.limit[m] = threshold;
    out.radii[m] = ra + rb;
  }
  return near;
}

void RopeWorld::KeepPairsInReach() {
  // The exact gap now against how far both may travel this step: most boxes that overlap belong
  // to capsules that cannot meet before the next broad phase, and dropping them here saves a
  // closest-point test in every substep. The distances are measured eight pairs at a time where
  // the processor can (the same arithmetic as below, so the same pairs stay).
  const int n = pairs_.size();
  distances_.resize(n);
  int k = 0;
#if defined(SNARLIX_ROPE_SCREEN)
  if (contact_screen::Enabled()) {
    contact_screen::Distances(reinterpret_cast<const float*>(particles_.data()), pairs_.a.data(), pairs_.b.data(), n, distances_.data());
    k = n - n % 8;
  }
#endif
  for (int m = 0; m < n; ++m) {
    if (m < k && distances_[m] >= 0.0f) continue;
    const glm::vec3 &a0 = particles_[pairs_.a[m]].x, &a1 = particles_[pairs_.a[m] + 1].x;
    const glm::vec3 &b0 = particles_[pairs_.b[m]].x, &b1 = particles_[pairs_.b[m] + 1].x;
    float s, t;
    ClosestSegmentParams(a0, a1, b0, b1, s, t);
    distances_[m] = glm::length(glm::mix(a0, a1, s) - glm::mix(b0, b1, t));
  }
  int kept = 0;
  for (int m = 0; m < n; ++m) {
    const float gap = distances_[m] - particles_[pairs_.a[m]].radius - particles_[pairs_.b[m]].radius;
    if (gap > reachLimit_[m]) continue;
    pairs_.MoveDown(m, kept++);
  }
  pairs_.resize(kept);
  WakeTouched();
  // The side each kept pair starts the step on, which its contact keeps (SolvePairContact); eight
  // at a time where the processor can, the scalar loop taking what they leave.
  const int sides = pairs_.size();
  int eight = 0;
#if defined(SNARLIX_ROPE_SCREEN)
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "sides are stored as three floats each");
  if (contact_screen::Enabled()) {
    distances_.resize(std::max<std::size_t>(distances_.size(), sides));
    contact_screen::Sides(reinterpret_cast<const float*>(particles_.data()), pairs_.a.data(), pairs_.b.data(), sides,
                          &pairs_.side.data()->x, distances_.data());
    eight = sides - sides % 8;
  }
#endif
  for (int m = 0; m < sides; ++m) {
    if (m < eight && distances_[m] > 1e-7f) continue;
    const glm::vec3 &a0 = particles_[pairs_.a[m]].x, &a1 = particles_[pairs_.a[m] + 1].x;
    const glm::vec3 &b0 = particles_[pairs_.b[m]].x, &b1 = particles_[pairs_.b[m] + 1].x;
    float s, t;
    ClosestSegmentParams(a0, a1, b0, b1, s, t);
    const glm::vec3 diff = glm::mix(a0, a1, s) - glm::mix(b0, b1, t);
    const float dist = glm::length(diff);
    pairs_.side[m] = dist > 1e-7f ? diff * (1.0f / dist) : FallbackNormal(a1 - a0, b1 - b0);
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

void RopeWorld::PairList::clear() {
  for (auto* v : {&a, &b, &wait, &prev}) v->clear();
  motion.clear();
  radii.clear();
  side.clear();
}

void RopeWorld::PairList::reserve(std::size_t n) {
  for (auto* v : {&a, &b, &wait, &prev}) v->reserve(n);
  motion.reserve(n);
  radii.reserve(n);
  side.reserve(n);
}

void RopeWorld::PairList::resize(int n) {
  for (auto* v : {&a, &b, &wait, &prev}) v->resize(n);
  motion.resize(n);
  radii.resize(n);
  side.resize(n);
}

void RopeWorld::PairList::MoveDown(int from, int to) {
  a[to] = a[from];
  b[to] = b[from];
  motion[to] = motion[from];
  radii[to] = radii[from];
  prev[to] = prev[from];
}

void RopeWorld::PairList::push_back(int pa, int pb, float closing, float radiusSum, int flags) {
  a.push_back(pa);
  b.push_back(pb);
  motion.push_back(closing);
  radii.push_back(radiusSum);
  wait.push_back(0);
  prev.push_back(flags);
  side.emplace_back(0.0f);
}

void RopeWorld::SolveRopeContacts() {
  const int n = pairs_.size();
  int k = 0;
  pressed_.clear();
#if defined(SNARLIX_ROPE_SCREEN)
  const bool screen = contact_screen::Enabled();
  const contact_screen::Pairs lanes{reinterpret_cast<const float*>(particles_.data()), pairs_.a.data(), pairs_.b.data(), pairs_.radii.data(),
                                    pairs_.motion.data(), pairs_.prev.data(), pairs_.wait.data()};
  contact_screen::Touch touch;
  // The pair a screen stopped at: its closest points are known already, unless degenerate.
  auto solveTouching = [&](int pair, bool again) {
    if (touch.known)
      PressPair(pair, again, touch.s, touch.t, glm::vec3(touch.diff[0], touch.diff[1], touch.diff[2]), touch.dist);
    else
      SolvePairContact(pair, again);
  };
  if (screen) {
    // Nine in ten pairs that are not waiting only repeat a neighbour's contact, and one in a
    // hundred touches: settling eight at a time until one needs the full treatment is what
    // makes ropes lying on one another affordable.
    while (k + 8 <= n) {
      const int settled = contact_screen::ScreenEight(lanes, k, touch);
      // The common case moves on by a constant, so the next eight need not wait for this
      // eight's result (a branch the processor predicts, not a data dependency).
      if (settled == 8) [[likely]] {
        k += 8;
        continue;
      }
      k += settled;
      solveTouching(k++, false);
    }
  }
#endif
  for (; k < n; ++k) SolvePairContact(k);
  // Two taut ropes pressed together are pushed into one another again by each other's other
  // contacts in the same pass; a second look at just the pressed pairs leaves them apart. Most
  // of them are apart by then, which the screen settles eight at a time as well.
  const int np = static_cast<int>(pressed_.size());
  int m = 0;
#if defined(SNARLIX_ROPE_SCREEN)
  if (screen) {
    while (m + 8 <= np) {
      const int settled = contact_screen::ScreenAgain(lanes, pressed_.data(), m, touch);
      if (settled == 8) {
        m += 8;
        continue;
      }
      m += settled;
      solveTouching(pressed_[m++], true);
    }
  }
#endif
  for (; m < np; ++m) SolvePairContact(pressed_[m], true);
}

void RopeWorld::SolvePairContact(int pair, bool again) {
  int& wait = pairs_.wait[pair];
  if (wait > 0 && !again) {
    --wait;
    return;
  }
  const int i = pairs_.a[pair];
  const int j = pairs_.b[pair];
  const Particle& a0 = particles_[i];
  const Particle& a1 = particles_[i + 1];
  const Particle& b0 = particles_[j];
  const Particle& b1 = particles_[j + 1];
  float s, t;
  ClosestSegmentParams(a0.x, a1.x, b0.x, b1.x, s, t);
  // Closest at the start of a segment that has a predecessor: the predecessor's pair holds a
  // contact at least as deep through the shared particle, so this one would only repeat it.
  const int prev = pairs_.prev[pair];
  if ((s == 0.0f && (prev & contact_screen::kPrevA)) || (t == 0.0f && (prev & contact_screen::kPrevB))) return;
  glm::vec3 pa = glm::mix(a0.x, a1.x, s);
  glm::vec3 pb = glm::mix(b0.x, b1.x, t);
  glm::vec3 diff = pa - pb;
  float dist = glm::length(diff);
  float c = dist - (a0.radius + b0.radius);
  if (c >= 0.0f) {
    // Apart by c: at the step's motion bound they cannot touch for this many more substeps.
    if (!again) wait = static_cast<int>(std::min(c / pairs_.motion[pair], 64.0f)) - 1;
    return;
  }
  PressPair(pair, again, s, t, diff, dist);
}

void RopeWorld::PressPair(int pair, bool again, float s, float t, const glm::vec3& diff, float dist) {
  const int i = pairs_.a[pair];
  const int j = pairs_.b[pair];
  Particle& a0 = particles_[i];
  Particle& a1 = particles_[i + 1];
  Particle& b0 = particles_[j];
  Particle& b1 = particles_[j + 1];
  float c = dist - (a0.radius + b0.radius);
  if (!again) pressed_.push_back(pair);
  // Two taut ropes wound round each other are pulled into one another by their own chains
  // harder than a contact pushes them out in one go; once the closest points have changed sides
  // the plain normal would finish pushing them through, and the winding would be lost. The side
  // the pair was on when the step began is kept instead: past it, the pair is pushed back the
  // whole way. (Only pairs that still overlap are judged so, which the eight-wide screen hands
  // over anyway; a pair cannot cross a whole diameter in one substep at the speed cap.)
  const glm::vec3 side = pairs_.side[pair];
  const float along = glm::dot(diff, side);
  const bool passed = along < 0.0f;
  if (passed) c = along - (a0.radius + b0.radius);
  const float wa0 = a0.invMass * (1 - s), wa1 = a1.invMass * s;
  const float wb0 = b0.invMass * (1 - t), wb1 = b1.invMass * t;
  const float w = wa0 * (1 - s) + wa1 * s + wb0 * (1 - t) + wb1 * t;
  if (w <= 0.0f) return;
  const float invW = 1.0f / w;
  glm::vec3 n = passed || dist <= 1e-7f ? side : diff * (1.0f / dist);
  glm::vec3 dn = n * (-c * invW);
  // The four particles are of two different ropes, so they are four different slots.
  glm::vec3 xa0 = a0.x + dn * wa0, xa1 = a1.x + dn * wa1;
  glm::vec3 xb0 = b0.x - dn * wb0, xb1 = b1.x - dn * wb1;
  // Position-level Coulomb friction on the relative motion of the two contact points during
  // this substep: cancelled inside the cone, limited to mu x penetration outside it.
  glm::vec3 da = glm::mix(xa0 - prev_[i], xa1 - prev_[i + 1], s);
  glm::vec3 db = glm::mix(xb0 - prev_[j], xb1 - prev_[j + 1], t);
  glm::vec3 rel = da - db;
  glm::vec3 tang = rel - n * glm::dot(rel, n);
  float tl = glm::length(tang);
  if (tl >= 1e-9f) {
    float limit = def_.ropeFriction * -c;
    glm::vec3 dt = tang * (std::min(limit / tl, 1.0f) * invW);
    xa0 -= dt * wa0;
    xa1 -= dt * wa1;
    xb0 += dt * wb0;
    xb1 += dt * wb1;
  }
  StorePosition(a0, xa0);
  StorePosition(a1, xa1);
  StorePosition(b0, xb0);
  StorePosition(b1, xb1);
}

void RopeWorld::GatherContacts() {
  contacts_.clear();
  const int solved = pairs_.size();
  const int all = solved + static_cast<int>(restingA_.size());
  std::size_t size = 64;
  while (size < 2 * static_cast<std::size_t>(all)) size *= 2;
  dedupe_.assign(size, -1);  // grows with the pairs; steady steps reuse it
  const float margin = def_.contactMargin;
  for (int k = 0; k < all; ++k) {
    // The pairs of two sleeping ropes after the solved ones: still touching, only not solved.
    const int i = k < solved ? pairs_.a[k] : restingA_[k - solved];
    const int j = k < solved ? pairs_.b[k] : restingB_[k - solved];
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
