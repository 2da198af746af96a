#include "tools/levelgen/level_design.h"

#include "tools/levelgen/twists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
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

struct Target {
  int ropes = 2;
  int moves = 1;
  int woundPairs = 0;  // pairs that start wound round each other
};

// The ropes and wound pairs a board of this length needs: three ropes carry up to four moves
// (five or six only with a wound pair), longer boards take four ropes, and from seven moves on
// two wound pairs, which is where such boards are common enough to find.
Target Shape(int moves, bool wind, Rng& rng) {
  if (moves <= 3) return {3, moves, wind ? 1 : 0};
  if (moves == 4) return rng.Chance(0.5) ? Target{3, 4, 1} : Target{4, 4, wind ? 1 : 0};
  if (moves <= 6) return {4, moves, 1};
  return {4, moves, 2};
}

// The difficulty curve: the length of the shortest solution rises from one move (the tutorial)
// to six to eight by the last stretch. Levels 1-3 teach the rule flat; level 6 is the first board
// that starts wound (two ropes, so the twist is the whole puzzle); levels ending in 5 are
// breathers a move shorter; every twentieth level is a move longer than its stretch.
Target PlanLevel(int level, Rng& rng) {
  if (level == 1) return {2, 1, 0};
  if (level == 2) return {2, 2, 0};
  if (level == 3) return {3, 2, 0};
  if (level == 6) return {2, 2, 1};
  struct Stretch {
    int last, lo, hi;
  };
  static constexpr Stretch kStretches[] = {{10, 2, 3}, {20, 3, 4}, {30, 4, 5}, {45, 4, 6},
                                           {60, 5, 6}, {70, 6, 7}, {80, 6, 8}};
  const Stretch* s = kStretches;
  while (level > s->last) ++s;
  int moves = rng.Between(s->lo, s->hi);
  if (level % 20 == 0) moves = s->hi + 1;
  if (level % 10 == 5 && level > 10) moves = s->lo - 1;
  return Shape(moves, level > 6 && rng.Chance(0.5), rng);
}

// Challenges climb faster than the levels and end on the longest boards there are.
Target PlanChallenge(int index, Rng& rng) {
  static constexpr int kMoves[] = {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 8, 10};
  return Shape(kMoves[index - 1], true, rng);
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

// The pairs of a board that may start wound: flat-uncrossed, in adjacent layers.
std::vector<std::pair<int, int>> WindablePairs(const BoardRules& rules, const Board& b) {
  std::vector<std::pair<int, int>> pairs;
  for (int x = 0; x < b.ropeCount; ++x)
    for (int y = x + 1; y < b.ropeCount; ++y)
      if (!rules.Crosses(b.ends, x, y) && std::abs(b.layers[std::size_t(x)] - b.layers[std::size_t(y)]) == 1)
        pairs.push_back({x, y});
  return pairs;
}

// A random start for the target: distinct points, a layer order, and the wound pairs (disjoint,
// random twist sign); nullopt when this draw cannot carry that many wound pairs or leaves a rope
// that neither crosses nor is wound (it would leave at the first landing for nothing).
std::optional<Board> DrawBoard(const Target& target, int type, Rng& rng) {
  const BoardRules rules(target.ropes, type);
  Board b;
  b.ropeCount = target.ropes;
  b.type = type;
  b.ends.fill(BoardRules::kOffBoard);
  std::vector<int> points{0, 1, 2, 3, 4, 5};
  Shuffle(points, rng);
  std::vector<int> layers;
  for (int k = 0; k < target.ropes; ++k) layers.push_back(k);
  Shuffle(layers, rng);
  for (int k = 0; k < target.ropes; ++k) {
    b.ends[std::size_t(k)] = points[std::size_t(k)];
    b.layers[std::size_t(k)] = layers[std::size_t(k)];
  }
  std::vector<std::pair<int, int>> pairs = WindablePairs(rules, b);
  Shuffle(pairs, rng);
  int wound = 0;
  for (const auto& [x, y] : pairs) {
    if (wound == target.woundPairs) break;
    if (b.woundWith[std::size_t(x)] >= 0 || b.woundWith[std::size_t(y)] >= 0) continue;
    const int sign = rng.Chance(0.5) ? 2 : -2;
    b.woundWith[std::size_t(x)] = y;
    b.woundWith[std::size_t(y)] = x;
    b.winding[std::size_t(x)] = b.winding[std::size_t(y)] = sign;
    ++wound;
  }
  if (wound != target.woundPairs) return std::nullopt;
  const std::vector<int> crossing = rules.CrossingRopes(b.ends);
  for (int k = 0; k < target.ropes; ++k)
    if (b.woundWith[std::size_t(k)] < 0 && std::find(crossing.begin(), crossing.end(), k) == crossing.end())
      return std::nullopt;
  return b;
}

bool StartsApart(const Board& board) {
  std::vector<plat::RopeBlueprint> shapes;
  for (int k = 0; k < board.ropeCount; ++k) shapes.push_back(BuildRestShape(board.Shape(k)));
  const float clearance = 2.0f * RopeRadius(board.type) + 0.02f;
  for (int a = 0; a < board.ropeCount; ++a)
    for (int b = a + 1; b < board.ropeCount; ++b)
      if (MinDistance(shapes[std::size_t(a)].positions, shapes[std::size_t(b)].positions) < clearance) return false;
  return true;
}

// The boards already placed, so no board appears twice.
using BoardKey = std::tuple<int, BoardRules::Ends, std::array<int, BoardRules::kMaxRopes>, std::array<int, BoardRules::kMaxRopes>>;
BoardKey KeyOf(const Board& b) {
  std::array<int, BoardRules::kMaxRopes> winding{};
  for (int k = 0; k < b.ropeCount; ++k) winding[std::size_t(k)] = b.woundWith[std::size_t(k)] * 8 + b.winding[std::size_t(k)];
  return {b.ropeCount, b.ends, b.layers, winding};
}

// Random starts for the target until one's shortest solution has exactly the planned length, its
// shapes start apart, it has not been used and the check accepts it; that board and solution are
// taken.
std::pair<Board, std::vector<BoardMove>> PlaceBoard(std::set<BoardKey>& used, const Target& target, int type, Rng& rng,
                                                    const BoardCheck& check, const std::string& name) {
  constexpr int kDraws = 20000;
  for (int draw = 0; draw < kDraws; ++draw) {
    const std::optional<Board> b = DrawBoard(target, type, rng);
    if (!b || used.contains(KeyOf(*b))) continue;
    const auto solution = Twists::Solve(*b, target.moves);
    if (!solution || int(solution->size()) != target.moves) continue;
    if (StartEnds(*b) != b->ends || !StartsApart(*b) || WindingStraddlesARope(*b)) continue;
    // A board the check refuses is not used up: another level may draw it and be refused again.
    if (check && !check(*b, *solution)) continue;
    used.insert(KeyOf(*b));
    return {*b, *solution};
  }
  Fail(name + ": no board of " + std::to_string(target.ropes) + " ropes (" + std::to_string(target.woundPairs) +
       " wound) needs " + std::to_string(target.moves) + " moves");
}

// Checks what the table promises: the rest shapes put every end on its point, every rope crosses
// another or starts wound, wound pairs are flat-uncrossed in adjacent layers, ropes start apart,
// and the solution clears the board as the ropes play it in the shortest number of moves there is.
void Verify(const Board& board, const std::vector<BoardMove>& solution, int moves, const std::string& name) {
  if (StartEnds(board) != board.ends) Fail(name + ": the rest shapes do not start on the planned points");
  const BoardRules rules(board.ropeCount, board.type);
  const std::vector<int> crossing = rules.CrossingRopes(board.ends);
  for (int k = 0; k < board.ropeCount; ++k) {
    const int partner = board.woundWith[std::size_t(k)];
    if (partner < 0) {
      if (std::find(crossing.begin(), crossing.end(), k) == crossing.end()) Fail(name + ": a rope crosses nothing");
    } else if (board.woundWith[std::size_t(partner)] != k || rules.Crosses(board.ends, k, partner) ||
               std::abs(board.layers[std::size_t(k)] - board.layers[std::size_t(partner)]) != 1 ||
               std::abs(board.winding[std::size_t(k)]) != 2 || board.winding[std::size_t(partner)] != board.winding[std::size_t(k)]) {
      Fail(name + ": rope " + std::to_string(k) + " is not wound as a pair can start");
    }
  }
  const auto shortest = Twists::Solve(board, moves);
  if (!shortest || int(shortest->size()) != moves || int(solution.size()) != moves)
    Fail(name + ": shortest solution is not " + std::to_string(moves));
  BoardRules::Ends ends = board.ends;
  Twists twists = Twists::Initial(board);
  for (const BoardMove& m : solution) twists.Play(rules, ends, m);
  if (!BoardRules::IsClear(ends)) Fail(name + ": the recorded solution does not clear the board");
  if (!StartsApart(board)) Fail(name + ": two ropes start touching");
  if (WindingStraddlesARope(board)) Fail(name + ": a pair starts wound round another rope's line");
}

// Level 1: two short ropes that cross, where the pointer's one move clears the board (rope 0 in
// front, so that move also unwinds them). Of those, the widest crossing, so the lesson is plain
// to see; then the one furthest right, where rope 0 crosses the whole board.
Board TutorialBoard() {
  const BoardRules rules(2, 0);
  std::optional<Board> best;
  std::pair<int, int> bestWidth{0, 0};
  for (int a = 0; a < BoardRules::kPointCount; ++a)
    for (int b = 0; b < BoardRules::kPointCount; ++b)
      for (int front = 0; front < 2; ++front) {
        const Board board{2, 0, {a, b, BoardRules::kOffBoard, BoardRules::kOffBoard}, {1 - front, front, 0, 0}};
        if (a == b || !rules.Crosses(board.ends, 0, 1)) continue;
        const std::optional<BoardMove> move = HintedMove(rules, board.ends);
        if (!move) continue;
        BoardRules::Ends ends = board.ends;
        Twists twists = Twists::Initial(board);
        twists.Play(rules, ends, *move);
        const std::pair<int, int> width{a - b, a};
        if (BoardRules::IsClear(ends) && width > bestWidth) {
          best = board;
          bestWidth = width;
        }
      }
  if (!best) Fail("no tutorial position fits the pointer");
  return *best;
}

}  // namespace

bool WindingStraddlesARope(const Board& b) {
  for (int x = 0; x < b.ropeCount; ++x) {
    const int y = b.woundWith[std::size_t(x)];
    if (y <= x) continue;
    const int lo = std::min(b.ends[std::size_t(x)], b.ends[std::size_t(y)]), hi = std::max(b.ends[std::size_t(x)], b.ends[std::size_t(y)]);
    for (int k = 0; k < b.ropeCount; ++k)
      if (k != x && k != y && ((k > x && k < y) || (b.ends[std::size_t(k)] > lo && b.ends[std::size_t(k)] < hi))) return true;
  }
  return false;
}

RestShapeKey Board::Shape(int rope) const {
  RestShapeKey key{type, rope, ropeCount, ends[std::size_t(rope)], layers[std::size_t(rope)]};
  const int partner = woundWith[std::size_t(rope)];
  if (partner >= 0) {
    key.partner = partner;
    key.partnerPoint = ends[std::size_t(partner)];
    key.partnerLayer = layers[std::size_t(partner)];
    key.winding = winding[std::size_t(rope)];
  }
  return key;
}

int Board::WoundPairs() const {
  int n = 0;
  for (int k = 0; k < ropeCount; ++k) n += woundWith[std::size_t(k)] > k;
  return n;
}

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

Content Generate(std::uint64_t seed, const BoardCheck& check) {
  Rng rng(seed);
  std::set<BoardKey> used;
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
      row.board = TutorialBoard();
      row.solution = {*HintedMove(BoardRules(2, 0), row.board.ends)};
      if (check && !check(row.board, row.solution)) Fail("the tutorial board does not play as the rules say");
      used.insert(KeyOf(row.board));
    } else {
      // The first boards have short ropes too, so the whole board is in view while the rule is new.
      int type = 0;
      if (level <= 3)
        types.Force(0);
      else
        type = types.Next(rng);
      std::tie(row.board, row.solution) = PlaceBoard(used, target, type, rng, check, name);
    }
    Verify(row.board, row.solution, target.moves, name);
    row.boxProgress = rng.Between(20, 34);
    row.giftProgress = rng.Between(20, 34);
    row.newresult = std::clamp(RoundTo(10.0 + 45.0 * progress + 5.0 * std::max(0, target.moves - 2), 5), 10, 60);
    content.levels.push_back(std::move(row));
  }

  for (int index = 1; index <= kChallengeCount; ++index) {
    const Target target = PlanChallenge(index, rng);
    ChallengeRow row;
    row.level = index;
    const double progress = double(index - 1) / double(kChallengeCount - 1);
    const std::string name = "challenge " + std::to_string(index);
    std::tie(row.board, row.solution) = PlaceBoard(used, target, types.Next(rng), rng, check, name);
    Verify(row.board, row.solution, target.moves, name);
    row.challengeType = (index - 1) % 2;
    if (row.challengeType == 0) {
      // Time to read the board, plus time to make each move with care.
      row.time = std::lround(25.0 - 15.0 * progress) + 4.0 * target.moves;
    } else {
      // The limit comes from the true shortest solution (Verify proved it): room for a slip or
      // two early on, for none to spare at the end.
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
