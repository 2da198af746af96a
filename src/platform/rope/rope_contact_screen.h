// The eight-wide screen of the rope contact pass, for processors with AVX2 (chosen at run time,
// so the game still runs on any x86-64), and the solver's other eight-wide paths (the broad
// phase's tests, the stretch and bending passes, the floor and velocity pass that ends a
// substep), all bit for bit what the scalar code computes.
//
// Where two ropes lie on one another, most candidate pairs of a substep either wait (apart at
// their last look), only repeat the contact their neighbour pair holds through a shared particle,
// or are apart: none of them moves a particle. The screen runs the contact pass's own test on
// eight consecutive pairs at once and settles those (counting waits down, giving apart pairs
// their wait); the first pair that would move particles, or whose segments are degenerate, is
// left to the scalar pass, and the screen starts again after it from the positions it left.
//
// Every lane computes exactly what RopeWorld::SolvePairContact computes, operation for operation
// in the same order (ClosestSegmentParams, glm's dot = (x + y) + z, mix = p (1 - s) + q s, the
// min and clamps with the same operand order), and packed instructions round as scalar ones do,
// so the pairs it settles and the waits it gives them are bit for bit the scalar pass's. A
// change to the test in rope_contacts.cpp must be made here too; `bench_rope --board_checksums`
// shows whether the two still agree.
//
// The screen's file is compiled for AVX2 on its own, so it includes nothing but the intrinsics
// (no inline function of a shared header may be compiled there with instructions the rest of the
// game does not use).
#pragma once

namespace plat::contact_screen {

constexpr int kPrevA = 1;  // the pair's first segment has a predecessor on its rope
constexpr int kPrevB = 2;  // the second one has

struct Pairs {
  const float* particles;  // RopeWorld::Particle[]: eight floats each, the position first
  const int* a;            // per pair: first particle of each segment
  const int* b;
  const float* radii;
  const float* motion;
  const int* prev;
  int* wait;
};

// The broad phase's segments, one array per field, each readable eight entries past the last
// segment (the lanes beyond a run are masked off).
struct Segments {
  const float* lo[3];  // box, per axis
  const float* hi[3];
  const float* half;    // half the segment's length
  const float* reach;   // how far it may travel this step
  const float* radius;  // its first particle's radius
};

// Whether this processor runs the eight-wide paths (AVX2, built for x86-64 only).
bool Available();
// Whether the solver uses them: from the start wherever they are available. Tests switch them
// off to compare with the scalar pass; switching on where they are not available does nothing.
bool Enabled();
void SetEnabled(bool on);
// For the pairs [0, n - n % 8) of segments (a[k], a[k] + 1) and (b[k], b[k] + 1): the distance
// of their closest points, as glm::length(mix(a0, a1, s) - mix(b0, b1, t)) after
// ClosestSegmentParams, or -1 where a segment is degenerate (the scalar test's own branch).
void Distances(const float* particles, const int* a, const int* b, int n, float* out);
// The same pairs' closest points' difference scaled to unit length, as diff * (1.0f / dist), into
// `side` (three floats a pair), and the distance into `dist` (-1 where degenerate); the caller
// takes the scalar path where dist is not above 1e-7.
void Sides(const float* particles, const int* a, const int* b, int n, float* side, float* dist);

// What the broad phase keeps of each segment that may meet: per lane, the pair's closing motion
// per substep, the gap it may close this step and the two radii added.
struct Near {
  float motion[8];
  float limit[8];
  float radii[8];
};

// Bit m set when segment begin + m of [begin, end) (at most 8) may meet segment `a` this step:
// their boxes overlap and their midpoints are within both half lengths, both radii, both reaches
// and `margin`; `out` gets the lanes' figures. Computed as RopeWorld::NearSegments's scalar loop.
unsigned NearSegments(const Segments& segments, int a, int begin, int end, float margin, float substeps, Near& out);
// One pass of RopeWorld::SolveStretch over the constraints k = parity, parity + 2, ... <= last of
// the rope whose particle 0 is `first` (constraint k joins particles first + k and + k + 1; the
// last one rests at headRest, the others at spacing), for as many whole groups of eight as fit;
// returns the first k it left to the scalar loop. The constraints of a pass share no particle,
// so doing eight at once is the scalar loop's result exactly.
int StretchEight(float* particles, int first, int parity, int last, float spacing, float headRest);
// The closest points of the first pair a screen left to the scalar pass, as the scalar test
// computes them from the same positions (diff = mix(a0, a1, s) - mix(b0, b1, t), dist =
// glm::length(diff)), so the pass pushes the pair apart without computing them again. `known`
// false: a segment is degenerate, so the scalar test takes its own branch.
struct Touch {
  bool known = false;
  float s = 0.0f, t = 0.0f;
  float dist = 0.0f;
  float diff[3] = {};
};
// What the end of a substep does to every particle (RopeWorld::Step, without boxes): the floor
// and its friction, the ceiling, the new velocity from the substep's motion, its clamp, and unless this was
// the last substep the next prediction.
struct Settle {
  bool floor;
  float floorY, friction;  // the floor plane's height and friction
  bool ceiling;
  float ceilingY;          // no free particle above it
  float invH, maxSpeed, maxSpeed2;
  bool more;               // another substep follows: predict it
  float keep, h, gh[3];    // velocity kept per substep, the substep, gravity * h
};
// RopeWorld::Step's loop over particles [begin, end) of one rope for as many whole groups of
// eight as leave at least one particle after them (the prediction's 16-byte reads and writes
// of `prev`, 12 bytes a particle, reach into the next one); returns where the scalar loop goes
// on. Every particle's figures are its own, so eight at once are the scalar loop's exactly.
int SettleEight(float* particles, float* prev, int begin, int end, const Settle& settle);
// One pass of RopeWorld::SolveBending over the constraints k = base, base + 1 for base = 2 pass,
// 2 pass + 4, ... (constraint k: particles first + k and first + k + 2 no closer than the rest
// lengths of segments k and k + 1, `last` being the head segment, with XPBD compliance
// `alphaTilde` / h^2 given as alphaTilde) for as many whole groups of eight as fit with
// k + 2 < active; returns the first base it left to the scalar loop. A pass's constraints share
// no particle.
int BendEight(float* particles, int first, int pass, int active, float spacing, float headRest, float alphaTilde);
// Settles pairs [k, k + 8) up to the first one that needs the scalar pass; returns how many (0..8).
int ScreenEight(const Pairs& pairs, int k, Touch& touch);
// The substep's second look at its pressed pairs list[k], ..., list[k + 7]: settles those that
// repeat their neighbour or are apart now (the second look keeps waits as they are) up to the
// first one that needs the scalar pass; returns how many (0..8).
int ScreenAgain(const Pairs& pairs, const int* list, int k, Touch& touch);

}  // namespace plat::contact_screen
