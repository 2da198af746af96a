#include "tools/levelgen/level_design.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace levelgen {

namespace {

// SplitMix64: tiny, and unlike the standard distributions its numbers are the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Uniform(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
  int Between(int lo, int hi) { return lo + Uniform(hi - lo + 1); }

 private:
  std::uint64_t state_;
};

[[noreturn]] void Fail(const std::string& what) { throw std::logic_error("levelgen: " + what); }

// A starting position worth playing: every rope crosses another, so nothing leaves for free.
struct Candidate {
  BoardRules::Ends ends{};
  int moves = 0;
  // First moves that keep a shortest solution open; fewer means a harder first decision.
  int openings = 0;
};

// Every position of every rope count, sorted into buckets by (ropes, shortest solution).
class Catalogue {
 public:
  Catalogue() {
    for (int n = 2; n <= BoardRules::kMaxRopes; ++n) Fill(n);
  }

  const std::vector<Candidate>& Bucket(int ropes, int moves) const {
    auto it = buckets_.find({ropes, moves});
    if (it == buckets_.end() || it->second.empty())
      Fail("no position with " + std::to_string(ropes) + " ropes needs " + std::to_string(moves) + " moves");
    return it->second;
  }

  // The least used positions of a bucket, optionally only the hardest of those; one at random.
  const Candidate& Choose(int ropes, int moves, bool preferHard, Rng& rng) {
    const std::vector<Candidate>& bucket = Bucket(ropes, moves);
    int fewestUses = std::numeric_limits<int>::max();
    for (const Candidate& c : bucket) fewestUses = std::min(fewestUses, uses_[c.ends]);
    std::vector<const Candidate*> pool;
    for (const Candidate& c : bucket)
      if (uses_[c.ends] == fewestUses) pool.push_back(&c);
    if (preferHard) {
      int fewestOpenings = std::numeric_limits<int>::max();
      for (const Candidate* c : pool) fewestOpenings = std::min(fewestOpenings, c->openings);
      std::erase_if(pool, [&](const Candidate* c) { return c->openings != fewestOpenings; });
    }
    const Candidate& chosen = *pool[std::size_t(rng.Uniform(int(pool.size())))];
    ++uses_[chosen.ends];
    return chosen;
  }

 private:
  void Fill(int n) {
    const BoardRules rules(n, 0);
    const BoardRules longRules(n, 1);
    BoardRules::Ends ends;
    ends.fill(BoardRules::kOffBoard);
    Place(rules, longRules, ends, 0, n);
  }

  void Place(const BoardRules& rules, const BoardRules& longRules, BoardRules::Ends& ends, int rope, int n) {
    if (rope == n) {
      Consider(rules, longRules, ends);
      return;
    }
    for (int p = 0; p < BoardRules::kPointCount; ++p) {
      if (std::find(ends.begin(), ends.begin() + rope, p) != ends.begin() + rope) continue;
      ends[std::size_t(rope)] = p;
      Place(rules, longRules, ends, rope + 1, n);
    }
    ends[std::size_t(rope)] = BoardRules::kOffBoard;
  }

  void Consider(const BoardRules& rules, const BoardRules& longRules, const BoardRules::Ends& ends) {
    if (int(rules.CrossingRopes(ends).size()) != rules.RopeCount()) return;
    const auto solution = rules.Solve(ends);
    if (!solution) Fail("a crossed position has no solution");
    // The bar height must not change the puzzle, or one position would be two levels.
    const auto longSolution = longRules.Solve(ends);
    if (!longSolution || longSolution->size() != solution->size()) Fail("long and short ropes disagree");
    Candidate c{ends, int(solution->size()), 0};
    for (const BoardMove& m : rules.LegalMoves(ends)) {
      const auto rest = rules.Solve(rules.Apply(ends, m));
      if (rest && int(rest->size()) == c.moves - 1) ++c.openings;
    }
    buckets_[{rules.RopeCount(), c.moves}].push_back(c);
  }

  std::map<std::pair<int, int>, std::vector<Candidate>> buckets_;
  std::map<BoardRules::Ends, int> uses_;
};

struct Target {
  int ropes = 2;
  int moves = 1;
};

// The difficulty curve. Two ropes to learn the rule, three ropes through the first stretch, then
// four; the share of three-move boards grows with the level, every twentieth level is one of the
// rare four-move boards, and every tenth a three-rope board gives a breather.
Target PlanLevel(int level, Rng& rng) {
  if (level == 1) return {2, 1};
  if (level == 2) return {2, 2};
  if (level <= 14) return {3, level == 9 || level == 14 ? 3 : 2};
  if (level % 20 == 0) return {4, 4};
  if (level % 10 == 5) return {3, level % 20 == 15 && level > 30 ? 3 : 2};
  const double progress = double(level - 15) / double(kNormalLevelCount - 15);
  return {4, rng.Chance(0.3 + 0.45 * progress) ? 3 : 2};
}

Target PlanChallenge(int index) {
  if (index <= 2) return {3, 2};
  if (index <= 4) return {3, 3};
  if (index == 12 || index == 14) return {4, 4};
  return {4, 3};
}

// Long ropes now and then, never more than two in a row, never five short ones in a row.
class TypePicker {
 public:
  int Next(Rng& rng) {
    int type = rng.Chance(0.4) ? 1 : 0;
    if (longRun_ >= 2) type = 0;
    if (shortRun_ >= 4) type = 1;
    longRun_ = type == 1 ? longRun_ + 1 : 0;
    shortRun_ = type == 1 ? 0 : shortRun_ + 1;
    return type;
  }
  void Force(int type) {
    longRun_ = type == 1 ? longRun_ + 1 : 0;
    shortRun_ = type == 1 ? 0 : shortRun_ + 1;
  }

 private:
  int longRun_ = 0;
  int shortRun_ = 0;
};

std::array<int, BoardRules::kMaxRopes> ShuffledLayers(int ropes, Rng& rng) {
  std::array<int, BoardRules::kMaxRopes> layers{};
  for (int k = 0; k < ropes; ++k) layers[std::size_t(k)] = k;
  for (int k = ropes - 1; k > 0; --k) std::swap(layers[std::size_t(k)], layers[std::size_t(rng.Uniform(k + 1))]);
  return layers;
}

int RoundTo(double v, int step) { return int(std::lround(v / step)) * step; }

// The tutorial pointer starts beside rope 0's end and jumps 2.7 towards -x when the end is
// lifted, so the tutorial's one move takes rope 0 to the point under the pointer.
constexpr float kHintJump = 2.7f;
constexpr float kHintReach = 0.4f;

std::optional<BoardMove> HintedMove(const BoardRules& rules, const BoardRules::Ends& ends) {
  const float target = BoardRules::PointPosition(ends[0]).x - kHintJump;
  int best = -1;
  float bestDistance = kHintReach;
  for (int p = 0; p < BoardRules::kPointCount; ++p) {
    const float d = std::abs(BoardRules::PointPosition(p).x - target);
    if (d <= bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  if (best < 0) return std::nullopt;
  const BoardMove move{0, ends[0], best};
  const auto legal = rules.LegalMoves(ends);
  if (std::find(legal.begin(), legal.end(), move) == legal.end()) return std::nullopt;
  if (!BoardRules::IsClear(rules.Apply(ends, move))) return std::nullopt;
  return move;
}

Board MakeBoard(const Candidate& c, int ropes, int type, Rng& rng) {
  Board b;
  b.ropeCount = ropes;
  b.type = type;
  b.ends = c.ends;
  b.layers = ShuffledLayers(ropes, rng);
  return b;
}

// Checks what the table promises: the rest shapes put every end on its point, every rope crosses
// another, ropes start apart in depth, and the solution is a shortest one of the planned length.
std::vector<BoardMove> Verify(const Board& board, int moves, const std::string& name) {
  if (StartEnds(board) != board.ends) Fail(name + ": the rest shapes do not start on the planned points");
  const BoardRules rules(board.ropeCount, board.type);
  if (int(rules.CrossingRopes(board.ends).size()) != board.ropeCount) Fail(name + ": a rope crosses nothing");
  const auto solution = rules.Solve(board.ends);
  if (!solution || int(solution->size()) != moves) Fail(name + ": shortest solution is not " + std::to_string(moves));
  std::vector<plat::RopeBlueprint> shapes;
  for (int k = 0; k < board.ropeCount; ++k) shapes.push_back(BuildRestShape(board.Shape(k)));
  const float clearance = 2.0f * RopeRadius(board.type) + 0.02f;
  for (int a = 0; a < board.ropeCount; ++a)
    for (int b = a + 1; b < board.ropeCount; ++b)
      if (MinDistance(shapes[std::size_t(a)].positions, shapes[std::size_t(b)].positions) < clearance)
        Fail(name + ": ropes " + std::to_string(a) + " and " + std::to_string(b) + " start touching");
  return *solution;
}

}  // namespace

std::vector<int> Board::LevelConfig() const {
  std::vector<int> numbers;
  for (int k = 0; k < ropeCount; ++k) numbers.push_back(Shape(k).Number());
  return numbers;
}

BoardRules::Ends StartEnds(const Board& board) {
  BoardRules::Ends ends;
  ends.fill(BoardRules::kOffBoard);
  for (int k = 0; k < board.ropeCount; ++k) {
    // As the rope sets itself up: the end goes 0.35 in front of the first particle, then onto
    // the nearest floor point (the first of equals; point 0 when none is within 10).
    const glm::vec3 end = BuildRestShape(board.Shape(k)).positions.front() + glm::vec3(0.0f, 0.0f, -0.35f);
    float best = 10.0f;
    int chosen = 0;
    for (int p = 0; p < BoardRules::kPointCount; ++p) {
      const glm::vec3 d = BoardRules::PointPosition(p) - end;
      const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (distance < best) {
        best = distance;
        chosen = p;
      }
    }
    ends[std::size_t(k)] = chosen;
  }
  return ends;
}

Content Generate(std::uint64_t seed) {
  Rng rng(seed);
  Catalogue catalogue;
  TypePicker types;
  Content content;

  for (int level = 1; level <= kNormalLevelCount; ++level) {
    const Target target = PlanLevel(level, rng);
    LevelRow row;
    row.level = level;
    const double progress = double(level - 1) / double(kNormalLevelCount - 1);
    if (level == 1) {
      // Short ropes, so the whole tutorial board is in view, and a position the pointer solves.
      types.Force(0);
      const BoardRules rules(2, 0);
      std::vector<Candidate> taught;
      for (const Candidate& c : catalogue.Bucket(2, 1))
        if (HintedMove(rules, c.ends)) taught.push_back(c);
      if (taught.empty()) Fail("no tutorial position fits the pointer");
      row.board = MakeBoard(taught[std::size_t(rng.Uniform(int(taught.size())))], 2, 0, rng);
      Verify(row.board, 1, "level 1");
      row.solution = {*HintedMove(rules, row.board.ends)};
    } else {
      const bool preferHard = progress > 0.6 && rng.Chance(0.5);
      const Candidate& c = catalogue.Choose(target.ropes, target.moves, preferHard, rng);
      row.board = MakeBoard(c, target.ropes, types.Next(rng), rng);
      row.solution = Verify(row.board, target.moves, "level " + std::to_string(level));
    }
    row.boxProgress = rng.Between(20, 34);
    row.giftProgress = rng.Between(20, 34);
    row.newresult = std::clamp(RoundTo(10.0 + 45.0 * progress + 5.0 * std::max(0, target.moves - 2), 5), 10, 60);
    content.levels.push_back(std::move(row));
  }

  for (int index = 1; index <= kChallengeCount; ++index) {
    const Target target = PlanChallenge(index);
    ChallengeRow row;
    row.level = index;
    const double progress = double(index - 1) / double(kChallengeCount - 1);
    const Candidate& c = catalogue.Choose(target.ropes, target.moves, true, rng);
    row.board = MakeBoard(c, target.ropes, types.Next(rng), rng);
    row.solution = Verify(row.board, target.moves, "challenge " + std::to_string(index));
    row.challengeType = (index - 1) % 2;
    if (row.challengeType == 0) {
      // Time to read the board, plus time to make each move with care.
      row.time = std::lround(25.0 - 15.0 * progress) + 4.0 * target.moves;
    } else {
      const int margin = index <= 4 ? 3 : index <= 10 ? 2 : 1;
      row.steps = target.moves + margin;
    }
    row.cost = RoundTo(50.0 + 350.0 * progress, 10);
    row.newresult = RoundTo(row.cost * 1.5 + 30.0, 10);
    content.challenges.push_back(std::move(row));
  }
  return content;
}

}  // namespace levelgen
