// levelgen_physics: plays every recorded solution in the rope solver and reports which boards the
// physics clears the way the crossing rule says.
//
//   levelgen_physics [--tight] [--grow-at-floor] [--retries N] [--verbose]
//   levelgen_physics --wound
//
// The ropes are set up as the game sets them up (rest shape, end pinned 0.35 in front of particle
// 0 on its floor point, head pinned on the bar, rest length tweened to 4 or 6 over 2 s), and each
// move carries the end along the handle controller's path (lift 0.2 s, then sideways and down at
// 0.2 s per unit). After each landing the ropes that cross nothing get the game's contact test
// (no contact closer than 0.01 at the next step); a rope that passes is released and reeled in.
// --tight keeps the rest-shape length instead of growing the ropes, which isolates winding from
// slack. --grow-at-floor builds each rope head first, so the cursor adds and removes length next to
// the floor end instead of the head (the reel-in then shortens it there too). --retries N lifts a
// held end and puts it back (a free landing) up to N times after a landing. A diagnostic for
// tuning the ropes and the levels, not a test: it takes seconds. --wound tries every first move of
// every board from its start and counts, among the ropes the rule releases, those unwound (twist 0
// with every rope on the board, twists.h) that left or stayed and those still wound that left or
// stayed: a fair board has only the first and the last.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/rope/rope_world.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/rest_shape.h"
#include "tools/levelgen/twists.h"

namespace {

using levelgen::Board;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kSettle = 2.5f;      // a player looks at the board before the first move
constexpr float kBetweenMoves = 0.5f;
constexpr float kGrowTime = 2.0f;
constexpr float kReelSpeed = 7.5f;
constexpr float kContactDistance = 0.01f;
const glm::vec3 kLift{0.0f, 0.6f, -1.0f};
const glm::vec3 kPinOffset{0.0f, 0.0f, BoardLayout::kEndToFirstParticle};

// The board scene's solver settings (assets/scenes/board.json), the ceiling at the bar of the
// board's type; the rest are the defaults.
plat::SolverDef SceneSolver(int type) {
  plat::SolverDef d;
  d.floorHeight = BoardLayout::kFloorY;
  d.ceilingEnabled = true;
  d.ceilingHeight = BoardLayout::BarHeight(type);
  d.floorFriction = 1.5f;
  d.ropeFriction = 0.0f;
  d.damping = 0.1f;
  return d;
}

float OutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

class BoardSim {
 public:
  BoardSim(const Board& board, bool tight, bool growAtFloor)
      : board_(board), rules_(board.ropeCount, board.type), headFirst_(growAtFloor) {
    for (int k = 0; k < board.ropeCount; ++k) {
      plat::RopeBlueprint bp = levelgen::BuildRestShape(board.Shape(k));
      const glm::vec3 head = bp.positions.back();
      if (headFirst_) std::reverse(bp.positions.begin(), bp.positions.end());
      plat::RopeDef def;
      def.capacity = bp.capacity;
      def.radius = levelgen::RopeRadius(board.type);
      def.spacing = bp.RestLength() / float(bp.activeCount - 1);
      def.phase = k;
      Rope r;
      r.id = world_.CreateRope(def, bp.positions);
      r.startLength = world_.RestLength(r.id);
      r.playLength = tight ? r.startLength : (board.type == 1 ? 6.0f : 4.0f);
      r.end = BoardLayout::PointPosition(board.ends[std::size_t(k)]);
      r.head = head;
      ropes_.push_back(r);
    }
  }

  // Carries the end of `rope` from its point to `to`; with to == its own point the end is lifted
  // and put back, which costs no step but lands again.
  void Carry(int rope, int to) {
    Rope& r = ropes_[std::size_t(rope)];
    const glm::vec3 from = r.end, target = BoardLayout::PointPosition(to);
    const glm::vec3 up = from + kLift, side{target.x, up.y, up.z};
    for (int i = 1, n = Frames(0.2f); i <= n; ++i) {
      r.end = from + (up - from) * (float(i) / float(n));
      Step(false);
    }
    if (std::abs(up.x - target.x) == 0.0f) {
      for (int i = 1, n = Frames(0.2f); i <= n; ++i) {
        r.end = up + (target - up) * (float(i) / float(n));
        Step(false);
      }
    } else {
      const float a = glm::length(side - up), b = glm::length(target - side);
      for (int i = 1, n = Frames(std::abs(up.x - target.x) * 0.2f); i <= n; ++i) {
        const float d = OutQuad(float(i) / float(n)) * (a + b);
        r.end = d < a ? up + (side - up) * (d / a) : side + (target - side) * ((d - a) / b);
        Step(false);
      }
    }
    r.end = target;
  }

  // The landing: the ropes the rule releases get the contact test at the next step. Returns the
  // ropes that the rule releases but a contact holds.
  std::vector<int> Land(BoardRules::Ends& ends) {
    const BoardRules::Ends released = rules_.Land(ends);
    Step(true);
    std::vector<int> held;
    for (int k = 0; k < board_.ropeCount; ++k) {
      if (ends[std::size_t(k)] == BoardRules::kOffBoard || released[std::size_t(k)] != BoardRules::kOffBoard) continue;
      Rope& leaving = ropes_[std::size_t(k)];
      bool touching = false;
      for (const plat::Contact& c : world_.Contacts())
        touching |= world_.RopeOfParticle(c.particleA) == leaving.id && c.distance < kContactDistance;
      if (touching) {
        held.push_back(k);
        continue;
      }
      ends[std::size_t(k)] = BoardRules::kOffBoard;
      leaving.reeling = true;
      world_.ClearPin(EndParticle(leaving.id));
    }
    return held;
  }

  void Wait(float seconds) {
    for (int i = 0, n = Frames(seconds); i < n; ++i) Step(false);
  }

 private:
  struct Rope {
    int id = -1;
    float startLength = 0, playLength = 0;
    glm::vec3 end{0.0f}, head{0.0f};
    bool reeling = false, gone = false;
  };

  int Last(int rope) const { return world_.FirstParticle(rope) + world_.ActiveCount(rope) - 1; }
  int EndParticle(int rope) const { return headFirst_ ? Last(rope) : world_.FirstParticle(rope); }
  int HeadParticle(int rope) const { return headFirst_ ? world_.FirstParticle(rope) : Last(rope); }

  static int Frames(float seconds) { return std::max(1, int(std::lround(seconds / kStep))); }

  void Step(bool gather) {
    const float grow = OutQuad(std::min(1.0f, time_ / kGrowTime));
    for (Rope& r : ropes_) {
      if (r.gone) continue;
      if (r.reeling) {
        const float length = world_.RestLength(r.id);
        world_.SetRestLength(r.id, length - kReelSpeed * kStep);
        if (length < 1.0f) {
          r.gone = true;
          world_.SetRopeEnabled(r.id, false);
          continue;
        }
      } else if (time_ <= kGrowTime) {
        world_.SetRestLength(r.id, r.startLength + (r.playLength - r.startLength) * grow);
      }
      if (!r.reeling) world_.SetPin(EndParticle(r.id), r.end + kPinOffset, r.end + kPinOffset);
      world_.SetPin(HeadParticle(r.id), r.head, r.head);
    }
    world_.Step(kStep, gather);
    time_ += kStep;
  }

  Board board_;
  BoardRules rules_;
  bool headFirst_ = false;
  plat::RopeWorld world_{SceneSolver(board_.type)};
  std::vector<Rope> ropes_;
  float time_ = 0.0f;
};

// Plays the solution; after a landing whose released ropes a contact holds, lifts and puts back
// one held end up to `retries` times (free re-landings, as a player would).
bool Play(const Board& board, const std::vector<BoardMove>& solution, bool tight, bool growAtFloor, int retries,
          std::string& why) {
  BoardSim sim(board, tight, growAtFloor);
  sim.Wait(kSettle);
  BoardRules::Ends ends = board.ends;
  bool ok = true;
  for (const BoardMove& m : solution) {
    if (ends[std::size_t(m.rope)] != m.from) {
      why += " rope " + std::to_string(m.rope) + " is not where the solution expects it;";
      return false;
    }
    sim.Carry(m.rope, m.to);
    ends[std::size_t(m.rope)] = m.to;
    std::vector<int> held = sim.Land(ends);
    for (int attempt = 0; attempt < retries && !held.empty(); ++attempt) {
      sim.Wait(kBetweenMoves);
      const int rope = held[std::size_t(attempt) % held.size()];
      sim.Carry(rope, ends[std::size_t(rope)]);
      held = sim.Land(ends);
    }
    for (int k : held) why += " rope " + std::to_string(k) + " held by contact;";
    ok = held.empty() && ok;
    sim.Wait(kBetweenMoves);
  }
  return ok && BoardRules::IsClear(ends);
}

// Every first move of the board, each from a fresh start: the ropes the rule releases should
// leave when unwound (twist 0 with every rope on the board) and stay when wound.
void CheckFirstMoves(const Board& board, int counts[4]) {
  const BoardRules rules(board.ropeCount, board.type);
  const levelgen::Twists twists = levelgen::Twists::Initial(board);
  for (const BoardMove& m : rules.LegalMoves(board.ends)) {
    BoardRules::Ends ends = board.ends;
    const int lo = std::min(m.from, m.to), hi = std::max(m.from, m.to), step = m.to > m.from ? 1 : -1;
    auto twist = [&](int a, int b) {
      int t = twists.Of(a, b);
      const int other = a == m.rope ? b : b == m.rope ? a : -1;
      if (other >= 0 && ends[std::size_t(other)] > lo && ends[std::size_t(other)] < hi) t += step;
      return t;
    };
    BoardRules::Ends moved = ends;
    moved[std::size_t(m.rope)] = m.to;
    const BoardRules::Ends after = rules.Land(moved);
    BoardSim sim(board, false, false);
    sim.Wait(kSettle);
    sim.Carry(m.rope, m.to);
    std::vector<int> held = sim.Land(moved);
    for (int k = 0; k < board.ropeCount; ++k) {
      if (after[std::size_t(k)] != BoardRules::kOffBoard) continue;
      bool wound = false;
      for (int o = 0; o < board.ropeCount; ++o)
        if (o != k && twist(k, o) != 0) wound = true;
      const bool stayed = std::find(held.begin(), held.end(), k) != held.end();
      ++counts[(wound ? 2 : 0) + (stayed ? 1 : 0)];
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool tight = false, verbose = false, growAtFloor = false;
  int retries = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tight") {
      tight = true;
    } else if (arg == "--grow-at-floor") {
      growAtFloor = true;
    } else if (arg == "--retries" && i + 1 < argc) {
      retries = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--wound") {
      const levelgen::Content content = levelgen::Generate();
      int counts[4] = {0, 0, 0, 0};
      for (const auto& r : content.levels) CheckFirstMoves(r.board, counts);
      for (const auto& r : content.challenges) CheckFirstMoves(r.board, counts);
      std::printf("first moves: unwound left %d, unwound held %d, wound left %d, wound held %d\n", counts[0],
                  counts[1], counts[2], counts[3]);
      return 0;
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: levelgen_physics [--tight] [--grow-at-floor] [--retries N] [--verbose] | --wound\n");
      return 2;
    }
  }
  const levelgen::Content content = levelgen::Generate();
  int cleared = 0, total = 0;
  auto report = [&](const char* kind, int level, const Board& board, const std::vector<BoardMove>& solution) {
    std::string why;
    const bool ok = Play(board, solution, tight, growAtFloor, retries, why);
    cleared += ok;
    ++total;
    if (verbose || !ok) std::printf("%s %d (%d ropes, %zu moves): %s%s\n", kind, level, board.ropeCount, solution.size(), ok ? "clear" : "stuck:", why.c_str());
  };
  for (const auto& r : content.levels) report("level", r.level, r.board, r.solution);
  for (const auto& r : content.challenges) report("challenge", r.level, r.board, r.solution);
  std::printf("%d of %d recorded solutions clear the board in the rope solver (%s lengths%s, %d re-landings)\n",
              cleared, total, tight ? "rest-shape" : "playing", growAtFloor ? ", grown at the floor end" : "", retries);
  return 0;
}
