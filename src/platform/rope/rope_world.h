// The particle rope solver on its own: no scene, no game. The scene components (rope_solver.h,
// rope_actor.h, ...) drive one RopeWorld; tests and the benchmark drive it directly.
//
// Method: XPBD with many small steps (Macklin et al., "Small Steps in Physics Simulation"). A
// fixed step of 1/60 s is cut into `substeps` substeps of one constraint iteration each. I chose
// 10 x 1 over 1 x 10 because a substep shrinks the gravity/inertia error quadratically while an
// extra iteration only shrinks the constraint residual linearly, and because contacts found at
// the start of a short substep are still valid at its end: at the game's fastest motion (a rope
// reeled in at 7.5 units/s) a particle moves 0.0125 per substep, a quarter of its radius, so
// ropes cannot tunnel through one another between two contact passes.
//
// Ropes are chains of particles. Segment i joins particles i and i+1; every segment has the
// rope's `spacing` as rest length except the last one (towards the head, the last active
// particle), whose rest length absorbs the rest of the rope's rest length. Changing the rest
// length (the cursor) grows or shrinks that last segment and inserts or removes particles just
// before the head particle, so the head particle keeps its role and its pin.
//
// Contacts are capsule (segment-to-segment) contacts between ropes of different phase; a rope
// never collides with its own phase. Once per step a broad phase (bounding boxes of runs of
// eight segments paired by sort-and-sweep, rope against rope, then an exact gap test against how
// far both can travel in the step) lists the segment pairs that can meet; every substep solves
// those. Where the processor has AVX2, eight pairs are tested at once (rope_contact_screen.h),
// bit for bit as the scalar code does. Particles also collide with a floor plane and boxes, and stay
// under a ceiling when there is one. A steady step allocates nothing: every buffer keeps its
// capacity from step to step.
//
// Sleeping (rope_sleep.cpp): ropes that touch one another form an island; an island whose ropes
// have all stayed within kSleepDrift of where they were for kSleepSteps steps, with nothing
// driving them, falls asleep. A sleeping rope's particles stand still and cost nothing: no pass touches
// them, and pairs of two sleeping ropes are not solved, though they stay in the contact list
// (a wound pair at rest still reports touching). A rope wakes, with its whole island, when a pin
// of it moves or is set or cleared, its rest length, radius or position is changed, or an awake
// rope comes within reach of it; anything that can take support away (a rope destroyed or
// disabled, a phase change, new boxes or settings) wakes every rope.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/rope/rope_contact_screen.h"

namespace plat {

// One touching pair, reported from the side of `particleA`. Indices are solver-wide particle
// indices (see RopeWorld::RopeOfParticle). `distance` is the surface distance of the two
// capsules at their closest points: negative = penetration.
struct Contact {  // 24 bytes
  int particleA = -1;
  int particleB = -1;
  float distance = 0.0f;
  glm::vec3 normal{0.0f};  // from B towards A
};

struct SolverDef {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int substeps = 10;
  float damping = 1.5f;           // 1/s: a swing visibly dies within two or three seconds
  bool floorEnabled = true;
  float floorHeight = 0.0f;       // the y = floorHeight plane, facing +y
  float floorFriction = 0.6f;
  // No particle that is free to move rises above y = ceilingHeight: the bar the heads hang from.
  // Without it a pair wound tight climbs to the bar and one rope slips over the other's head,
  // unwinding them through a solid bar.
  bool ceilingEnabled = false;
  float ceilingHeight = 0.0f;
  float ropeFriction = 0.3f;      // rope against rope
  float boxFriction = 0.4f;
  float contactMargin = 0.02f;    // pairs closer than this are reported as contacts
  float maxSpeed = 12.0f;         // units/s; caps the whip of a fast reel-in (reel speed 7.5)
  bool sleeping = true;           // islands of ropes at rest stop being simulated (see above)

  bool operator==(const SolverDef&) const = default;
};

struct RopeDef {
  int capacity = 0;               // particles reserved (>= 2)
  float radius = 0.045f;
  float spacing = 0.06f;          // rest length of every segment but the head one
  float mass = 0.02f;             // per particle
  float bendCompliance = 2e-3f;   // XPBD compliance of the i..i+2 bending constraint; < 0 = off
  bool tethers = true;            // long-range attachments from every pinned particle
  int phase = 0;                  // ropes of the same phase never collide
};

// An oriented box collider.
struct RopeBox {  // 40 bytes
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};
};

class RopeWorld {
 public:
  explicit RopeWorld(const SolverDef& def = {});
  ~RopeWorld();
  RopeWorld(const RopeWorld&) = delete;
  RopeWorld& operator=(const RopeWorld&) = delete;

  SolverDef& Settings() { return def_; }
  const SolverDef& Settings() const { return def_; }

  // --- ropes. A rope id stays valid until DestroyRope. `positions` are the first active
  // particles in world space (at least 2, at most def.capacity); `restLength` <= 0 takes the
  // length of the polyline. Allocates; never call it inside a steady loop.
  int CreateRope(const RopeDef& def, std::span<const glm::vec3> positions, float restLength = 0.0f);
  void DestroyRope(int rope);
  bool IsRope(int rope) const;
  // A disabled rope is neither simulated nor collided with; its particles keep their state.
  void SetRopeEnabled(int rope, bool enabled);
  bool RopeEnabled(int rope) const;
  void SetPhase(int rope, int phase);
  int Phase(int rope) const;
  void SetRadius(int rope, float radius);
  float Radius(int rope) const;

  int FirstParticle(int rope) const;   // solver-wide index of the rope's particle 0
  int ActiveCount(int rope) const;
  int Capacity(int rope) const;
  float Spacing(int rope) const;
  // Asleep: its particles stand still until something wakes it (see the top of this file).
  bool Asleep(int rope) const;
  // Rope id owning a solver-wide particle index, or -1.
  int RopeOfParticle(int particle) const;
  int ParticleSlots() const { return static_cast<int>(particles_.size()); }

  // --- rest length (the cursor). Clamped to [MinRestLength, MaxRestLength] = [0.25 * spacing,
  // (capacity - 1) * spacing]; particles are inserted or removed just before the head particle. New particles are placed on
  // the current rope between their neighbours with the interpolated velocity, so nothing jumps.
  float RestLength(int rope) const;
  void SetRestLength(int rope, float length);
  float MinRestLength(int rope) const;
  float MaxRestLength(int rope) const;

  // --- particle state, by solver-wide index.
  glm::vec3 Position(int particle) const { return particles_[particle].x; }
  glm::vec3 Velocity(int particle) const { return particles_[particle].v; }
  void SetPosition(int particle, const glm::vec3& p);
  void SetVelocity(int particle, const glm::vec3& v);
  // Copies the positions of a rope's active particles into `out` (no allocation once `out`
  // has the capacity).
  void CopyPositions(int rope, std::vector<glm::vec3>& out) const;

  // --- pins (attachments). A static pin moves the particle along the straight path from `from`
  // (where the target was at the previous step) to `to` (where it is now) over the substeps and
  // gives it infinite mass. A dynamic pin pulls a normal particle towards that path with the
  // given XPBD compliance. Pins follow their particle when the cursor moves the head particle.
  void SetPin(int particle, const glm::vec3& from, const glm::vec3& to, bool dynamic = false,
              float compliance = 0.0f);
  void ClearPin(int particle);
  bool IsPinned(int particle) const;

  // --- colliders (replaced as a whole; a steady call with the same count does not allocate).
  void SetBoxes(std::span<const RopeBox> boxes);

  // --- stepping. `gatherContacts` fills Contacts() after the step.
  void Step(float dt, bool gatherContacts);
  // Every pair of particles of different ropes whose capsules are closer than the contact
  // margin after the last Step that gathered contacts, listed once from each side (the two
  // entries next to each other). Empty after a Step without gathering.
  const std::vector<Contact>& Contacts() const { return contacts_; }
  // Candidate segment pairs the broad phase found for the last step (for the benchmark).
  int CandidatePairs() const { return pairs_.size(); }

  // Closest surface distance between two ropes right now (segment capsules); large when none.
  float RopeDistance(int ropeA, int ropeB) const;

  struct Particle {  // 32 bytes: the hot state touched by every constraint
    glm::vec3 x;
    float invMass;
    glm::vec3 v;
    float radius;
  };

 private:
  struct Rope {  // cold organisational data, one per rope
    int first = 0;
    int capacity = 0;
    int active = 0;
    float spacing = 0.06f;
    float headRest = 0.06f;   // rest length of the last segment
    float invMass = 50.0f;
    float radius = 0.045f;
    float bendCompliance = 2e-3f;
    bool tethers = true;
    int phase = 0;
    bool alive = false;
    bool enabled = true;
    float lastRest = 0.0f;    // rest length at the previous broad phase
    float drag = 0.0f;        // how far it may travel this step (motion, pins, cursor)
    bool asleep = false;
    int restSteps = 0;        // steps in a row it stayed near where they began (quietFrom_)
  };
  struct Pin {  // 36 bytes
    int particle;
    glm::vec3 from;
    glm::vec3 to;
    bool dynamic;
    float compliance;
  };
  struct Segment {  // 40 bytes: broad-phase entry
    glm::vec3 lo;
    int particle;    // first endpoint; the second is particle + 1
    glm::vec3 hi;
    int rope;
    float reach;     // how far the segment may travel this step
    float half;      // half its length
  };
  // Candidate segment pairs, by the first particle of each segment. One array per field, so the
  // contact pass loads a field of four consecutive pairs with one instruction.
  struct PairList {
    std::vector<int> a;
    std::vector<int> b;
    std::vector<float> motion;  // how far the two may close in on each other per substep
    std::vector<float> radii;   // the two ropes' radii added, as the contact test adds them
    std::vector<int> wait;      // substeps this pair cannot touch in, from its last gap
    std::vector<int> prev;      // contact_screen::kPrevA | kPrevB: the segment has a predecessor
    std::vector<glm::vec3> side;  // from B towards A at the step's start: the side A must stay on
    int size() const { return static_cast<int>(a.size()); }
    void clear();
    void reserve(std::size_t n);
    void resize(int n);
    void push_back(int pa, int pb, float closing, float radiusSum, int flags);
    // Pair `from` to slot `to` <= from, while the list is compacted (wait and side are the step's
    // own, filled after).
    void MoveDown(int from, int to);
  };

  int Allocate(int count);
  void ApplyPins(float alpha, float h);
  void SolveStretch(const Rope& r);
  void SolveBending(const Rope& r, float h);
  void SolveTethers(const Rope& r);
  bool PulledTaut(const Rope& r, float headAlong) const;
  void SolveRopeContacts();
  // One candidate pair's contact in a substep, exactly as the pass defines it; the eight-wide
  // screen (rope_contact_screen.h) hands it every pair it cannot settle itself.
  // `again`: the substep's second look at a pair its first look found pressed (pressed_).
  void SolvePairContact(int pair, bool again = false);
  // The push of a pair whose capsules overlap, from the closest points the test found.
  void PressPair(int pair, bool again, float s, float t, const glm::vec3& diff, float dist);
  void CollideBoxes(Particle& p, const glm::vec3& prev);
  void BuildCandidates(float dt);
  // Drops the candidates whose capsules are further apart than reachLimit_ allows.
  void KeepPairsInReach();
  // Fills chunkPairs_ with the overlapping runs of different, colliding ropes (lower index first,
  // sorted).
  void SweepChunks();
  void GatherContacts();
  float SegmentRest(const Rope& r, int localSegment) const {
    return localSegment == r.active - 2 ? r.headRest : r.spacing;
  }
  void InsertBeforeHead(Rope& r);
  void RemoveBeforeHead(Rope& r);

  // --- sleeping (rope_sleep.cpp)
  // Something outside the solver moves the rope: it wakes and starts counting quiet steps anew.
  void Stir(int rope);
  void WakeAll();
  // Wakes every rope when the settings changed; true when every rope sleeps still.
  bool WakeStirred();
  // After the broad phase: wakes every sleeping rope in a candidate pair with an awake one (so
  // whole islands), then moves the pairs of two sleeping ropes out of the solved list.
  void WakeTouched();
  // After the step: counts the ropes' quiet steps and puts islands that are quiet to sleep.
  void FallAsleep();

  SolverDef def_;
  std::vector<Particle> particles_;
  std::vector<glm::vec3> prev_;        // positions at the start of the substep
  std::vector<int> owner_;             // rope id per particle slot, -1 = free
  std::vector<Rope> ropes_;
  std::vector<Pin> pins_;
  std::vector<RopeBox> boxes_;
  std::vector<Segment> segments_;
  struct Chunk {  // 36 bytes: bounds of up to kChunk consecutive segments of one rope
    glm::vec3 lo;
    int begin;       // into segments_
    glm::vec3 hi;
    int end;
    int rope;
  };
  static constexpr int kChunk = 8;
  // segments_ one field per array, for the eight-wide broad phase test (padded by eight).
  struct SegmentLanes {
    std::vector<float> lo[3], hi[3], half, reach, radius;
    std::vector<int> prev;  // 1 when the segment has a predecessor on its rope
    void Fill(const std::vector<Segment>& segments, const std::vector<Particle>& particles,
              const std::vector<Rope>& ropes);
  };
  SegmentLanes segmentLanes_;
  // Bit m set when segment run.begin + m may meet segment a this step (boxes overlap, midpoints
  // within reach); `out` gets each such pair's motion, gap limit and radii.
  unsigned NearSegments(int a, const Chunk& run, contact_screen::Near& out) const;
  std::vector<Chunk> chunks_;
  std::vector<int> sweepOrder_;                     // chunks_ by their low edge on the sweep axis
  std::vector<std::pair<int, int>> chunkPairs_;     // overlapping runs, as the all-pairs loop meets them
  PairList pairs_;
  std::vector<float> reachLimit_;      // BuildCandidates: per candidate, the gap it may close this step
  std::vector<float> distances_;       // KeepPairsInReach: per candidate, its closest points' distance
  std::vector<int> pressed_;           // SolveRopeContacts: the pairs this substep found pressed
  std::vector<Contact> contacts_;
  std::vector<int> restingA_, restingB_;  // candidate pairs of two sleeping ropes: gathered, not solved
  std::vector<glm::vec3> quietFrom_;   // FallAsleep: positions when the rope's quiet steps began
  std::vector<int> island_;            // FallAsleep: union-find parent per rope
  std::vector<char> quietIsland_;      // FallAsleep: per island root, whether all of it is quiet
  SolverDef lastDef_;                  // the settings of the last step, to wake all when they change
  std::vector<int> dedupe_;            // GatherContacts: open-addressing table of contact indices
};

}  // namespace plat
