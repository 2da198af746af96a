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

// Four floats from each of eight places, from + offset[lane], as four lanes (x, y, z, w).
inline void LoadRows(const float* from, const int offset[8], __m256 out[4]) {
  auto load = [&](int lane) { return _mm_loadu_ps(from + offset[lane]); };
  auto pair = [&](int lo) { return _mm256_insertf128_ps(_mm256_castps128_ps256(load(lo)), load(lo + 4), 1); };
  const __m256 r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
  const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), xy23 = _mm256_unpacklo_ps(r2, r3);
  const __m256 zw01 = _mm256_unpackhi_ps(r0, r1), zw23 = _mm256_unpackhi_ps(r2, r3);
  out[0] = _mm256_shuffle_ps(xy01, xy23, 0x44);
  out[1] = _mm256_shuffle_ps(xy01, xy23, 0xEE);
  out[2] = _mm256_shuffle_ps(zw01, zw23, 0x44);
  out[3] = _mm256_shuffle_ps(zw01, zw23, 0xEE);
}

// The inverse of LoadRows, the stores in the order of the lanes.
inline void StoreRows(float* to, const int offset[8], const __m256 in[4]) {
  const __m256 xy01 = _mm256_unpacklo_ps(in[0], in[1]), xy23 = _mm256_unpackhi_ps(in[0], in[1]);
  const __m256 zw01 = _mm256_unpacklo_ps(in[2], in[3]), zw23 = _mm256_unpackhi_ps(in[2], in[3]);
  const __m256 r[4] = {_mm256_shuffle_ps(xy01, zw01, 0x44), _mm256_shuffle_ps(xy01, zw01, 0xEE),
                       _mm256_shuffle_ps(xy23, zw23, 0x44), _mm256_shuffle_ps(xy23, zw23, 0xEE)};
  for (int lane = 0; lane < 4; ++lane) _mm_storeu_ps(to + offset[lane], _mm256_castps256_ps128(r[lane]));
  for (int lane = 0; lane < 4; ++lane) _mm_storeu_ps(to + offset[lane + 4], _mm256_extractf128_ps(r[lane], 1));
}

// Every other particle of sixteen, and the prediction's 12-byte positions, in floats.
constexpr int kEveryOther[8] = {0, 16, 32, 48, 64, 80, 96, 112};
constexpr int kVec3s[8] = {0, 3, 6, 9, 12, 15, 18, 21};

// Particles first + k + 2m (m = 0..7), position and inverse mass: the even or odd particles
// of sixteen in a row.
inline Lanes GatherEveryOther(const float* particles, int from, __m256& invMass) {
  __m256 r[4];
  LoadRows(particles + 8 * from, kEveryOther, r);
  invMass = r[3];
  return Lanes{r[0], r[1], r[2]};
}

// The inverse of GatherEveryOther: position and inverse mass back, 16 bytes per particle.
inline void ScatterEveryOther(float* particles, int from, const Lanes& p, __m256 invMass) {
  const __m256 r[4] = {p.x, p.y, p.z, invMass};
  StoreRows(particles + 8 * from, kEveryOther, r);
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

void Sides(const float* particles, const int* a, const int* b, int n, float* side, float* dist) {
  for (int k = 0; k + 8 <= n; k += 8) {
    const Lanes a0 = Gather(particles, a + k, 0), a1 = Gather(particles, a + k, 1);
    const Lanes b0 = Gather(particles, b + k, 0), b1 = Gather(particles, b + k, 1);
    const Closest at = ClosestParams(a0, a1, b0, b1);
    const Lanes diff = Sub(Mix(a0, a1, at.s), Mix(b0, b1, at.t));
    const __m256 length = _mm256_sqrt_ps(Dot(diff, diff));
    const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), length);
    _mm256_storeu_ps(dist + k, Select(at.degenerate, _mm256_set1_ps(-1.0f), length));
    alignas(32) float x[8], y[8], z[8];
    _mm256_store_ps(x, _mm256_mul_ps(diff.x, inv));
    _mm256_store_ps(y, _mm256_mul_ps(diff.y, inv));
    _mm256_store_ps(z, _mm256_mul_ps(diff.z, inv));
    for (int m = 0; m < 8; ++m) {
      side[3 * (k + m)] = x[m];
      side[3 * (k + m) + 1] = y[m];
      side[3 * (k + m) + 2] = z[m];
    }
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

int BendEight(float* particles, int first, int pass, int active, float spacing, float headRest, float alphaTilde) {
  // Lanes k = base + 0, 1, 4, 5, 8, 9, 12, 13 against k + 2.
  static constexpr int kFrom[8] = {0, 8, 32, 40, 64, 72, 96, 104};  // in floats: 8 a particle
  static constexpr int kTo[8] = {16, 24, 48, 56, 80, 88, 112, 120};
  const int last = active - 2;
  int base = 2 * pass;
  for (; base + 15 < active; base += 16) {
    __m256 a[4], b[4];
    float* at = particles + 8 * (first + base);
    LoadRows(at, kFrom, a);
    LoadRows(at, kTo, b);
    // rest = SegmentRest(k) + SegmentRest(k + 1).
    const __m256i k = _mm256_add_epi32(_mm256_set1_epi32(base), _mm256_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13));
    auto rest = [&](__m256i segment) {
      const __m256 head = _mm256_castsi256_ps(_mm256_cmpeq_epi32(segment, _mm256_set1_epi32(last)));
      return Select(head, _mm256_set1_ps(headRest), _mm256_set1_ps(spacing));
    };
    const __m256 restLength = _mm256_add_ps(rest(k), rest(_mm256_add_epi32(k, _mm256_set1_epi32(1))));
    // ProjectDistance(a, b, rest, alphaTilde, true).
    const __m256 w = _mm256_add_ps(a[3], b[3]);
    const Lanes d = Sub(Lanes{b[0], b[1], b[2]}, Lanes{a[0], a[1], a[2]});
    const __m256 len = _mm256_sqrt_ps(Dot(d, d));
    const __m256 skip = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_LE_OQ), Less(len, _mm256_set1_ps(1e-9f))),
                                     _mm256_cmp_ps(len, restLength, _CMP_GE_OQ));
    if (_mm256_movemask_ps(skip) == 0xFF) continue;
    const __m256 q = _mm256_div_ps(_mm256_sub_ps(len, restLength), _mm256_mul_ps(len, _mm256_add_ps(w, _mm256_set1_ps(alphaTilde))));
    const __m256 corr[3] = {_mm256_mul_ps(d.x, q), _mm256_mul_ps(d.y, q), _mm256_mul_ps(d.z, q)};
    for (int axis = 0; axis < 3; ++axis) {
      a[axis] = Select(skip, a[axis], _mm256_add_ps(a[axis], _mm256_mul_ps(corr[axis], a[3])));
      b[axis] = Select(skip, b[axis], _mm256_sub_ps(b[axis], _mm256_mul_ps(corr[axis], b[3])));
    }
    StoreRows(at, kFrom, a);
    StoreRows(at, kTo, b);
  }
  return base;
}

namespace {

// An 8 x 8 transpose: eight particles (32 bytes each) to eight lanes of each of their floats,
// and back (the same operation).
inline void Transpose8(__m256 r[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

}  // namespace

int SettleEight(float* particles, float* prev, int begin, int end, const Settle& c) {
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  int i = begin;
  for (; i + 8 < end; i += 8) {
    // Particle: x, y, z, inverse mass, vx, vy, vz, radius.
    __m256 p[8];
    for (int lane = 0; lane < 8; ++lane) p[lane] = _mm256_loadu_ps(particles + 8 * (i + lane));
    Transpose8(p);
    __m256 q[4];  // prev x, y, z and the next particle's prev x
    LoadRows(prev + 3 * i, kVec3s, q);
    __m256 x = p[0], y = p[1], z = p[2];
    const __m256 live = _mm256_cmp_ps(p[3], zero, _CMP_GT_OQ);
    if (c.floor) {
      // if (y < floorY + radius): pen, y on the floor, then ApplyFriction with n = (0, 1, 0).
      const __m256 top = _mm256_add_ps(_mm256_set1_ps(c.floorY), p[7]);
      const __m256 below = _mm256_and_ps(live, Less(y, top));
      if (_mm256_movemask_ps(below) != 0) {
        const __m256 pen = _mm256_sub_ps(top, y);
        const __m256 onFloor = top;
        const __m256 dx = _mm256_sub_ps(x, q[0]), dy = _mm256_sub_ps(onFloor, q[1]), dz = _mm256_sub_ps(z, q[2]);
        const __m256 along = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, zero), _mm256_mul_ps(dy, one)), _mm256_mul_ps(dz, zero));
        const __m256 tx = _mm256_sub_ps(dx, _mm256_mul_ps(zero, along));
        const __m256 ty = _mm256_sub_ps(dy, _mm256_mul_ps(one, along));
        const __m256 tz = _mm256_sub_ps(dz, _mm256_mul_ps(zero, along));
        const __m256 tl = _mm256_sqrt_ps(Dot(Lanes{tx, ty, tz}, Lanes{tx, ty, tz}));
        // if (tl < 1e-9) return, else p.x -= tang * std::min(mu * pen / tl, 1) (std::min as
        // (1 < x ? 1 : x)).
        const __m256 slides = _mm256_cmp_ps(tl, _mm256_set1_ps(1e-9f), _CMP_NLT_UQ);
        const __m256 k = _mm256_min_ps(one, _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(c.friction), pen), tl));
        const __m256 rubbed = _mm256_and_ps(below, slides);
        x = Select(rubbed, _mm256_sub_ps(x, _mm256_mul_ps(tx, k)), x);
        y = Select(below, Select(slides, _mm256_sub_ps(onFloor, _mm256_mul_ps(ty, k)), onFloor), y);
        z = Select(rubbed, _mm256_sub_ps(z, _mm256_mul_ps(tz, k)), z);
      }
    }
    // if (y > ceilingY) y = ceilingY, for particles free to move.
    if (c.ceiling) y = Select(live, _mm256_min_ps(_mm256_set1_ps(c.ceilingY), y), y);
    // v = (x - prev) / h, clamped to maxSpeed.
    const __m256 invH = _mm256_set1_ps(c.invH);
    __m256 vx = _mm256_mul_ps(_mm256_sub_ps(x, q[0]), invH);
    __m256 vy = _mm256_mul_ps(_mm256_sub_ps(y, q[1]), invH);
    __m256 vz = _mm256_mul_ps(_mm256_sub_ps(z, q[2]), invH);
    const __m256 s2 = Dot(Lanes{vx, vy, vz}, Lanes{vx, vy, vz});
    const __m256 fast = _mm256_cmp_ps(s2, _mm256_set1_ps(c.maxSpeed2), _CMP_GT_OQ);
    if (_mm256_movemask_ps(fast) != 0) {
      const __m256 k = _mm256_div_ps(_mm256_set1_ps(c.maxSpeed), _mm256_sqrt_ps(s2));
      vx = Select(fast, _mm256_mul_ps(vx, k), vx);
      vy = Select(fast, _mm256_mul_ps(vy, k), vy);
      vz = Select(fast, _mm256_mul_ps(vz, k), vz);
    }
    if (c.more) {
      // predict: prev = x; v = v keep + g h where the particle moves freely; x += v h.
      q[0] = x;
      q[1] = y;
      q[2] = z;
      // In increasing order: each row's fourth float is the next particle's, which the next
      // row then writes; the last one puts back what it read.
      StoreRows(prev + 3 * i, kVec3s, q);
      const __m256 keep = _mm256_set1_ps(c.keep), h = _mm256_set1_ps(c.h);
      vx = Select(live, _mm256_add_ps(_mm256_mul_ps(vx, keep), _mm256_set1_ps(c.gh[0])), vx);
      vy = Select(live, _mm256_add_ps(_mm256_mul_ps(vy, keep), _mm256_set1_ps(c.gh[1])), vy);
      vz = Select(live, _mm256_add_ps(_mm256_mul_ps(vz, keep), _mm256_set1_ps(c.gh[2])), vz);
      x = _mm256_add_ps(x, _mm256_mul_ps(vx, h));
      y = _mm256_add_ps(y, _mm256_mul_ps(vy, h));
      z = _mm256_add_ps(z, _mm256_mul_ps(vz, h));
    }
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[4] = vx;
    p[5] = vy;
    p[6] = vz;
    Transpose8(p);
    for (int lane = 0; lane < 8; ++lane) _mm256_storeu_ps(particles + 8 * (i + lane), p[lane]);
  }
  return i;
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
