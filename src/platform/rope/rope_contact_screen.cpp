// Compiled with -mavx2 (see CMakeLists.txt); called only while Enabled(), which needs the
// processor to have it (the switch itself lives in rope_contacts.cpp, built for any x86-64). What each lane computes and why it equals the scalar pass: rope_contact_screen.h.
#include "platform/rope/rope_contact_screen.h"

#if defined(SNARLIX_ROPE_SCREEN)
#include <immintrin.h>

namespace plat::contact_screen {

namespace {

struct Lanes {  // one 3-vector per lane: the x, y and z of the eight lanes
  __m256 x, y, z;
};

inline __m256 Dot(const Lanes& p, const Lanes& q) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p.x, q.x), _mm256_mul_ps(p.y, q.y)), _mm256_mul_ps(p.z, q.z));
}

inline Lanes Sub(const Lanes& p, const Lanes& q) {
  return Lanes{_mm256_sub_ps(p.x, q.x), _mm256_sub_ps(p.y, q.y), _mm256_sub_ps(p.z, q.z)};
}

// glm::mix(p, q, s) per lane.
inline Lanes Mix(const Lanes& p, const Lanes& q, __m256 s) {
  const __m256 keep = _mm256_sub_ps(_mm256_set1_ps(1.0f), s);
  return Lanes{_mm256_add_ps(_mm256_mul_ps(p.x, keep), _mm256_mul_ps(q.x, s)),
               _mm256_add_ps(_mm256_mul_ps(p.y, keep), _mm256_mul_ps(q.y, s)),
               _mm256_add_ps(_mm256_mul_ps(p.z, keep), _mm256_mul_ps(q.z, s))};
}

// x < 0 ? 0 : (x > 1 ? 1 : x): min/max return their second operand unless the first wins, so
// -0 stays -0 as in the scalar Clamp01.
inline __m256 Clamp01(__m256 x) {
  return _mm256_max_ps(_mm256_setzero_ps(), _mm256_min_ps(_mm256_set1_ps(1.0f), x));
}

inline __m256 Select(__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); }

inline __m256 Less(__m256 p, __m256 q) { return _mm256_cmp_ps(p, q, _CMP_LT_OQ); }

// The positions of particle index[lane] + offset for the eight lanes: a particle starts with
// its position, so one 16-byte load each, then a transpose per half.
inline Lanes Gather(const float* particles, const int* index, int offset) {
  auto load = [&](int lane) { return _mm_loadu_ps(particles + 8 * (index[lane] + offset)); };
  auto pair = [&](int lo) { return _mm256_insertf128_ps(_mm256_castps128_ps256(load(lo)), load(lo + 4), 1); };
  const __m256 r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
  const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), xy23 = _mm256_unpacklo_ps(r2, r3);
  const __m256 zw01 = _mm256_unpackhi_ps(r0, r1), zw23 = _mm256_unpackhi_ps(r2, r3);
  return Lanes{_mm256_shuffle_ps(xy01, xy23, 0x44), _mm256_shuffle_ps(xy01, xy23, 0xEE),
               _mm256_shuffle_ps(zw01, zw23, 0x44)};
}

// Particles first + k + 2m (m = 0..7), position and inverse mass: the even or odd particles
// of sixteen in a row.
inline Lanes GatherEveryOther(const float* particles, int from, __m256& invMass) {
  auto load = [&](int lane) { return _mm_loadu_ps(particles + 8 * (from + 2 * lane)); };
  auto pair = [&](int lo) { return _mm256_insertf128_ps(_mm256_castps128_ps256(load(lo)), load(lo + 4), 1); };
  const __m256 r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
  const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), xy23 = _mm256_unpacklo_ps(r2, r3);
  const __m256 zw01 = _mm256_unpackhi_ps(r0, r1), zw23 = _mm256_unpackhi_ps(r2, r3);
  invMass = _mm256_shuffle_ps(zw01, zw23, 0xEE);
  return Lanes{_mm256_shuffle_ps(xy01, xy23, 0x44), _mm256_shuffle_ps(xy01, xy23, 0xEE),
               _mm256_shuffle_ps(zw01, zw23, 0x44)};
}

// The inverse of GatherEveryOther: position and inverse mass back, 16 bytes per particle.
inline void ScatterEveryOther(float* particles, int from, const Lanes& p, __m256 invMass) {
  const __m256 xy01 = _mm256_unpacklo_ps(p.x, p.y), xy23 = _mm256_unpackhi_ps(p.x, p.y);
  const __m256 zw01 = _mm256_unpacklo_ps(p.z, invMass), zw23 = _mm256_unpackhi_ps(p.z, invMass);
  const __m256 r[4] = {_mm256_shuffle_ps(xy01, zw01, 0x44), _mm256_shuffle_ps(xy01, zw01, 0xEE),
                       _mm256_shuffle_ps(xy23, zw23, 0x44), _mm256_shuffle_ps(xy23, zw23, 0xEE)};
  for (int lane = 0; lane < 4; ++lane) {
    _mm_storeu_ps(particles + 8 * (from + 2 * lane), _mm256_castps256_ps128(r[lane]));
    _mm_storeu_ps(particles + 8 * (from + 2 * (lane + 4)), _mm256_extractf128_ps(r[lane], 1));
  }
}

// ClosestSegmentParams per lane, both sides of every test computed and selected.
struct Closest {
  __m256 s, t;
  __m256 degenerate;  // a segment shorter than the scalar test's epsilon: its own branch
};

inline Closest ClosestParams(const Lanes& a0, const Lanes& a1, const Lanes& b0, const Lanes& b1) {
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const Lanes d1 = Sub(a1, a0), d2 = Sub(b1, b0), r = Sub(a0, b0);
  const __m256 a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  const __m256 eps = _mm256_set1_ps(1e-12f);
  const __m256 degenerate = _mm256_or_ps(_mm256_cmp_ps(a, eps, _CMP_LE_OQ), _mm256_cmp_ps(e, eps, _CMP_LE_OQ));
  const __m256 denom = _mm256_sub_ps(_mm256_mul_ps(a, e), _mm256_mul_ps(b, b));
  const __m256 invA = _mm256_div_ps(one, a);
  const __m256 crossing = Less(_mm256_mul_ps(_mm256_mul_ps(eps, a), e), denom);
  const __m256 sFree = Clamp01(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(b, f), _mm256_mul_ps(c, e)), denom));
  __m256 s = _mm256_and_ps(crossing, sFree);
  __m256 t = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(b, s), f), e);
  const __m256 below = Less(t, zero);
  const __m256 above = _mm256_andnot_ps(below, Less(one, t));
  const __m256 negC = _mm256_xor_ps(c, _mm256_set1_ps(-0.0f));
  s = Select(below, Clamp01(_mm256_mul_ps(negC, invA)),
             Select(above, Clamp01(_mm256_mul_ps(_mm256_sub_ps(b, c), invA)), s));
  t = Select(below, zero, Select(above, one, t));
  return Closest{s, t, degenerate};
}

// glm::length(mix(a0, a1, s) - mix(b0, b1, t)) per lane.
inline __m256 Distance(const Lanes& a0, const Lanes& a1, const Lanes& b0, const Lanes& b1, const Closest& at) {
  const Lanes diff = Sub(Mix(a0, a1, at.s), Mix(b0, b1, at.t));
  return _mm256_sqrt_ps(Dot(diff, diff));
}

}  // namespace

void Distances(const float* particles, const int* a, const int* b, int n, float* out) {
  for (int k = 0; k + 8 <= n; k += 8) {
    const Lanes a0 = Gather(particles, a + k, 0), a1 = Gather(particles, a + k, 1);
    const Lanes b0 = Gather(particles, b + k, 0), b1 = Gather(particles, b + k, 1);
    const Closest at = ClosestParams(a0, a1, b0, b1);
    _mm256_storeu_ps(out + k, Select(at.degenerate, _mm256_set1_ps(-1.0f), Distance(a0, a1, b0, b1, at)));
  }
}

int StretchEight(float* particles, int first, int parity, int last, float spacing, float headRest) {
  int k = parity;
  for (; k + 14 <= last; k += 16) {
    __m256 ia, ib;
    const Lanes a = GatherEveryOther(particles, first + k, ia);
    const Lanes b = GatherEveryOther(particles, first + k + 1, ib);
    // SegmentRest: the head segment (the last) has its own rest length.
    const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14));
    const __m256 head = _mm256_castsi256_ps(_mm256_cmpeq_epi32(index, _mm256_set1_epi32(last)));
    const __m256 rest = Select(head, _mm256_set1_ps(headRest), _mm256_set1_ps(spacing));
    // ProjectDistance(a, b, rest, 0, false).
    const __m256 w = _mm256_add_ps(ia, ib);
    const Lanes d = Sub(b, a);
    const __m256 len = _mm256_sqrt_ps(Dot(d, d));
    const __m256 skip = _mm256_or_ps(_mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_LE_OQ), Less(len, _mm256_set1_ps(1e-9f)));
    const __m256 q = _mm256_div_ps(_mm256_sub_ps(len, rest), _mm256_mul_ps(len, _mm256_add_ps(w, _mm256_setzero_ps())));
    const Lanes corr{_mm256_mul_ps(d.x, q), _mm256_mul_ps(d.y, q), _mm256_mul_ps(d.z, q)};
    auto moved = [&](const Lanes& p, __m256 im, bool plus) {
      auto axis = [&](__m256 v, __m256 c) {
        const __m256 step = _mm256_mul_ps(c, im);
        return Select(skip, v, plus ? _mm256_add_ps(v, step) : _mm256_sub_ps(v, step));
      };
      return Lanes{axis(p.x, corr.x), axis(p.y, corr.y), axis(p.z, corr.z)};
    };
    ScatterEveryOther(particles, first + k, moved(a, ia, true), ia);
    ScatterEveryOther(particles, first + k + 1, moved(b, ib, false), ib);
  }
  return k;
}

unsigned NearSegments(const Segments& in, int a, int begin, int end, float margin, float substeps, Near& out) {
  __m256 inside = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(end - begin), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  __m256 mid[3];
  for (int axis = 0; axis < 3; ++axis) {
    const __m256 alo = _mm256_set1_ps(in.lo[axis][a]), ahi = _mm256_set1_ps(in.hi[axis][a]);
    const __m256 blo = _mm256_loadu_ps(in.lo[axis] + begin), bhi = _mm256_loadu_ps(in.hi[axis] + begin);
    inside = _mm256_and_ps(inside, _mm256_and_ps(_mm256_cmp_ps(alo, bhi, _CMP_LE_OQ), _mm256_cmp_ps(blo, ahi, _CMP_LE_OQ)));
    mid[axis] = _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_add_ps(alo, ahi), blo), bhi), _mm256_set1_ps(0.5f));
  }
  const unsigned overlap = static_cast<unsigned>(_mm256_movemask_ps(inside));
  if (overlap == 0) return 0;
  // threshold = reach a + reach b + margin; bound = half a + half b + radius a + radius b + threshold.
  const __m256 threshold = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(in.reach[a]), _mm256_loadu_ps(in.reach + begin)),
                                         _mm256_set1_ps(margin));
  __m256 bound = _mm256_add_ps(_mm256_set1_ps(in.half[a]), _mm256_loadu_ps(in.half + begin));
  bound = _mm256_add_ps(_mm256_add_ps(bound, _mm256_set1_ps(in.radius[a])), _mm256_loadu_ps(in.radius + begin));
  bound = _mm256_add_ps(bound, threshold);
  const __m256 far = Less(_mm256_mul_ps(bound, bound), Dot(Lanes{mid[0], mid[1], mid[2]}, Lanes{mid[0], mid[1], mid[2]}));
  const unsigned near = overlap & ~static_cast<unsigned>(_mm256_movemask_ps(far));
  if (near == 0) return 0;
  // motion = std::max(reaches / substeps, 1 mm), std::max as (x < 1e-3 ? 1e-3 : x).
  const __m256 reaches = _mm256_add_ps(_mm256_set1_ps(in.reach[a]), _mm256_loadu_ps(in.reach + begin));
  _mm256_storeu_ps(out.motion, _mm256_max_ps(_mm256_set1_ps(1e-3f), _mm256_div_ps(reaches, _mm256_set1_ps(substeps))));
  _mm256_storeu_ps(out.limit, threshold);
  _mm256_storeu_ps(out.radii, _mm256_add_ps(_mm256_set1_ps(in.radius[a]), _mm256_loadu_ps(in.radius + begin)));
  return near;
}

namespace {

// The contact pass's test on eight pairs, lane by lane.
struct Verdict {
  int full;           // lanes the scalar pass must solve: touching, or a segment degenerate
  int degenerate;     // lanes whose segment is degenerate
  __m256i wait;       // every other lane's wait after this look
  bool gap;           // whether the closest points below were computed (else no lane touches)
  Lanes diff;         // mix(a0, a1, s) - mix(b0, b1, t)
  __m256 s, t, dist;  // dist = glm::length(diff)
};

// The first pass (`kAgain` false) counts waits down and gives apart pairs their wait; the
// second look at the pressed pairs ignores and keeps the waits, as SolvePairContact(pair, true)
// does.
template <bool kAgain>
inline Verdict ScreenLanes(const float* particles, const int* a, const int* b, const int* prevFlags, const float* radii,
                           const float* motion, const int* waitAt) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 allSet = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  const Lanes a0 = Gather(particles, a, 0), a1 = Gather(particles, a, 1);
  const Lanes b0 = Gather(particles, b, 0), b1 = Gather(particles, b, 1);
  const Closest at = ClosestParams(a0, a1, b0, b1);
  Verdict out;
  out.s = at.s;
  out.t = at.t;
  out.degenerate = _mm256_movemask_ps(at.degenerate);

  // The neighbour repeat.
  const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prevFlags));
  auto has = [&](int bit) {
    const __m256i m = _mm256_set1_epi32(bit);
    return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(prev, m), m));
  };
  const __m256 repeat = _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(at.s, zero, _CMP_EQ_OQ), has(kPrevA)),
                                     _mm256_and_ps(_mm256_cmp_ps(at.t, zero, _CMP_EQ_OQ), has(kPrevB)));
  __m256 waiting = zero;
  __m256i countDown = _mm256_setzero_si256();
  if constexpr (!kAgain) {
    const __m256i wait = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(waitAt));
    const __m256i waitingI = _mm256_cmpgt_epi32(wait, _mm256_setzero_si256());
    waiting = _mm256_castsi256_ps(waitingI);
    countDown = _mm256_sub_epi32(wait, _mm256_and_si256(waitingI, _mm256_set1_epi32(1)));
  }
  out.wait = countDown;
  // Mostly every lane waits or repeats: then nothing needs the gap, the costly half.
  if (_mm256_movemask_ps(_mm256_or_ps(waiting, repeat)) == 0xFF && out.degenerate == 0) {
    out.full = 0;
    out.gap = false;
    return out;
  }

  // The gap; a pair neither waiting nor repeating nor apart touches (or its gap is not a number).
  out.gap = true;
  out.diff = Sub(Mix(a0, a1, at.s), Mix(b0, b1, at.t));
  out.dist = _mm256_sqrt_ps(Dot(out.diff, out.diff));
  const __m256 gap = _mm256_sub_ps(out.dist, _mm256_loadu_ps(radii));
  const __m256 apart = _mm256_cmp_ps(gap, zero, _CMP_GE_OQ);
  const __m256 unsettled = _mm256_andnot_ps(_mm256_or_ps(repeat, apart), allSet);
  out.full = _mm256_movemask_ps(_mm256_andnot_ps(waiting, _mm256_or_ps(at.degenerate, unsettled)));
  if constexpr (!kAgain) {
    // wait = int(std::min(gap / motion, 64)) - 1, std::min as (64 < x ? 64 : x).
    const __m256 ahead = _mm256_min_ps(_mm256_set1_ps(64.0f), _mm256_div_ps(gap, _mm256_loadu_ps(motion)));
    const __m256i fromGap = _mm256_sub_epi32(_mm256_cvttps_epi32(ahead), _mm256_set1_epi32(1));
    const __m256i gapOnly = _mm256_castps_si256(_mm256_andnot_ps(_mm256_or_ps(repeat, waiting), apart));
    out.wait = _mm256_blendv_epi8(countDown, fromGap, gapOnly);
  }
  return out;
}

}  // namespace

namespace {

// The first lane of `v` the scalar pass must solve, for the caller to push apart.
inline int FirstTouch(const Verdict& v, Touch& touch) {
  if (v.full == 0) return 8;
  const int settled = __builtin_ctz(static_cast<unsigned>(v.full));
  const __m256i lane = _mm256_set1_epi32(settled);
  auto pick = [&](__m256 x) { return _mm256_cvtss_f32(_mm256_permutevar8x32_ps(x, lane)); };
  touch.known = (v.degenerate >> settled & 1) == 0;
  touch.s = pick(v.s);
  touch.t = pick(v.t);
  touch.dist = pick(v.dist);
  touch.diff[0] = pick(v.diff.x);
  touch.diff[1] = pick(v.diff.y);
  touch.diff[2] = pick(v.diff.z);
  return settled;
}

}  // namespace

int ScreenEight(const Pairs& in, int k, Touch& touch) {
  int* waitAt = in.wait + k;
  const Verdict v = ScreenLanes<false>(in.particles, in.a + k, in.b + k, in.prev + k, in.radii + k, in.motion + k, waitAt);
  const int settled = FirstTouch(v, touch);
  // Only the lanes before the first unsettled one are this pass's; the rest are looked at again.
  const __m256i mine = _mm256_cmpgt_epi32(_mm256_set1_epi32(settled), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(waitAt));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(waitAt), _mm256_blendv_epi8(before, v.wait, mine));
  return settled;
}

int ScreenAgain(const Pairs& in, const int* list, int k, Touch& touch) {
  int a[8], b[8], prev[8];
  float radii[8];
  for (int lane = 0; lane < 8; ++lane) {
    const int pair = list[k + lane];
    a[lane] = in.a[pair];
    b[lane] = in.b[pair];
    prev[lane] = in.prev[pair];
    radii[lane] = in.radii[pair];
  }
  return FirstTouch(ScreenLanes<true>(in.particles, a, b, prev, radii, nullptr, nullptr), touch);
}

}  // namespace plat::contact_screen

#endif  // SNARLIX_ROPE_SCREEN
