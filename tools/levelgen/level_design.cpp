#include "tools/levelgen/level_design.h"

#include "tools/levelgen/twists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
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

template <class T>
void Shuffle(std::vector<T>& items, Rng& rng) {
  for (int k = int(items.size()) - 1; k > 0; --k) std::swap(items[std::size_t(k)], items[std::size_t(rng.Uniform(k + 1))]);
}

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

  // The positions of a bucket in the order to try them: least used first, and among equals the
  // hardest first when asked (fewest good first moves), otherwise at random.
  std::vector<const Candidate*> Order(int ropes, int moves, bool preferHard, Rng& rng) {
    std::vector<const Candidate*> order;
    for (const Candidate& c : Bucket(ropes, moves)) order.push_back(&c);
    Shuffle(order, rng);
    std::stable_sort(order.begin(), order.end(), [&](const Candidate* a, const Candidate* b) {
      if (uses_[a->ends] != uses_[b->ends]) return uses_[a->ends] < uses_[b->ends];
      return preferHard && a->openings < b->openings;
    });
    return order;
  }
  void Use(const Candidate& c) { ++uses_[c.ends]; }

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

using Layers = std::array<int, BoardRules::kMaxRopes>;

// Every order of depth layers for the ropes of a level, shuffled.
std::vector<Layers> LayerOrders(int ropes, Rng& rng) {
  Layers layers{};
  for (int k = 0; k < ropes; ++k) layers[std::size_t(k)] = k;
  std::vector<Layers> orders;
  do {
    orders.push_back(layers);
  } while (std::next_permutation(layers.begin(), layers.begin() + ropes));
  Shuffle(orders, rng);
  return orders;
}

int RoundTo(double v, int step) { return int(std::lround(v / step)) * step; }

// The tutorial pointer starts beside rope 0's end and jumps 2.7 towards -x when the end is
// lifted, so the tutorial's one move takes rope 0 to the point under the pointer.
constexpr float kHintJump = 2.7f;
constexpr float kHintReach = 0.4f;

std::optional<BoardMove> HintedMove(const BoardRules& rules, const BoardRules::Ends& ends) {
  const float target = BoardLayout::PointPosition(ends[0]).x - kHintJump;
  int best = -1;
  float bestDistance = kHintReach;
  for (int p = 0; p < BoardRules::kPointCount; ++p) {
    const float d = std::abs(BoardLayout::PointPosition(p).x - target);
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

// The first position of the bucket, with the first layer order, whose shortest solution is also
// clean in depth (twists.h); the position is counted as used.
std::pair<Board, std::vector<BoardMove>> PlaceBoard(Catalogue& catalogue, const Target& target, int type,
                                                    bool preferHard, Rng& rng, const std::string& name) {
  for (const Candidate* c : catalogue.Order(target.ropes, target.moves, preferHard, rng)) {
    for (const Layers& layers : LayerOrders(target.ropes, rng)) {
      Board b;
      b.ropeCount = target.ropes;
      b.type = type;
      b.ends = c->ends;
      b.layers = layers;
      const auto clean = Twists::SolveClean(b);
      if (!clean || int(clean->size()) != target.moves) continue;
      catalogue.Use(*c);
      return {b, *clean};
    }
  }
  Fail(name + ": no position can be solved cleanly in " + std::to_string(target.moves) + " moves");
}

// Checks what the table promises: the rest shapes put every end on its point, every rope crosses
// another, ropes start apart in depth, and the solution is a shortest one of the planned length.
void Verify(const Board& board, const std::vector<BoardMove>& solution, int moves, const std::string& name) {
  if (StartEnds(board) != board.ends) Fail(name + ": the rest shapes do not start on the planned points");
  const BoardRules rules(board.ropeCount, board.type);
  if (int(rules.CrossingRopes(board.ends).size()) != board.ropeCount) Fail(name + ": a rope crosses nothing");
  const auto shortest = rules.Solve(board.ends);
  if (!shortest || int(shortest->size()) != moves || int(solution.size()) != moves)
    Fail(name + ": shortest solution is not " + std::to_string(moves));
  BoardRules::Ends ends = board.ends;
  Twists twists = Twists::Initial(board);
  for (const BoardMove& m : solution)
    if (!twists.Apply(rules, ends, m)) Fail(name + ": the recorded solution leaves ropes wound");
  if (!BoardRules::IsClear(ends)) Fail(name + ": the recorded solution does not clear the board");
  std::vector<plat::RopeBlueprint> shapes;
  for (int k = 0; k < board.ropeCount; ++k) shapes.push_back(BuildRestShape(board.Shape(k)));
  const float clearance = 2.0f * RopeRadius(board.type) + 0.02f;
  for (int a = 0; a < board.ropeCount; ++a)
    for (int b = a + 1; b < board.ropeCount; ++b)
      if (MinDistance(shapes[std::size_t(a)].positions, shapes[std::size_t(b)].positions) < clearance)
        Fail(name + ": ropes " + std::to_string(a) + " and " + std::to_string(b) + " start touching");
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
    const glm::vec3 end = BuildRestShape(board.Shape(k)).positions.front() + glm::vec3(0.0f, 0.0f, -BoardLayout::kEndToFirstParticle);
    float best = 10.0f;
    int chosen = 0;
    for (int p = 0; p < BoardRules::kPointCount; ++p) {
      const glm::vec3 d = BoardLayout::PointPosition(p) - end;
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
    const std::string name = "level " + std::to_string(level);
    if (level == 1) {
      // Short ropes, so the whole tutorial board is in view, and a position the pointer solves.
      types.Force(0);
      const BoardRules rules(2, 0);
      std::vector<const Candidate*> taught;
      for (const Candidate& c : catalogue.Bucket(2, 1))
        if (HintedMove(rules, c.ends)) taught.push_back(&c);
      Shuffle(taught, rng);
      for (const Candidate* c : taught) {
        for (const Layers& layers : LayerOrders(2, rng)) {
          // The pointer's move must also unwind the ropes, which fixes who lies in front.
          const Board b{2, 0, c->ends, layers};
          BoardRules::Ends ends = b.ends;
          Twists twists = Twists::Initial(b);
          const BoardMove move = *HintedMove(rules, b.ends);
          if (!twists.Apply(rules, ends, move)) continue;
          row.board = b;
          row.solution = {move};
          catalogue.Use(*c);
          break;
        }
        if (!row.solution.empty()) break;
      }
      if (row.solution.empty()) Fail("no tutorial position fits the pointer");
    } else {
      const bool preferHard = progress > 0.6 && rng.Chance(0.5);
      std::tie(row.board, row.solution) = PlaceBoard(catalogue, target, types.Next(rng), preferHard, rng, name);
    }
    Verify(row.board, row.solution, target.moves, name);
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
    const std::string name = "challenge " + std::to_string(index);
    std::tie(row.board, row.solution) = PlaceBoard(catalogue, target, types.Next(rng), true, rng, name);
    Verify(row.board, row.solution, target.moves, name);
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
