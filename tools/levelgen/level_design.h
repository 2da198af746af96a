// The game's content, generated: 80 normal levels and 14 challenges, each with its shortest
// solution. Everything follows from one seed; nothing is typed in by hand.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/rest_shape.h"

namespace levelgen {

inline constexpr std::uint64_t kDefaultSeed = 0x5EED'2026'1222ULL;
inline constexpr int kNormalLevelCount = 80;
inline constexpr int kChallengeCount = 14;

// One board as it starts: where each rope's end rests, its depth layer, and the pairs that start
// wound once round each other (flat-uncrossed, twist +-2, twists.h).
struct Board {
  int ropeCount = 2;
  int type = 0;  // 1 long ropes, 0 short
  BoardRules::Ends ends{};
  std::array<int, BoardRules::kMaxRopes> layers{};
  // The rope each rope starts wound with (-1: none), and that pair's twist (+2 or -2), the same
  // for both ropes of a pair. A wound pair lies in adjacent layers, so every other rope passes in
  // front of both or behind both.
  std::array<int, BoardRules::kMaxRopes> woundWith{-1, -1, -1, -1};
  std::array<int, BoardRules::kMaxRopes> winding{};

  RestShapeKey Shape(int rope) const;
  int WoundPairs() const;
  std::vector<int> LevelConfig() const;
};

struct LevelRow {
  int level = 0;
  Board board;
  int boxProgress = 0;
  int giftProgress = 0;
  int newresult = 0;
  std::vector<BoardMove> solution;
};

struct ChallengeRow {
  int level = 0;
  Board board;
  int newresult = 0;
  int challengeType = 0;  // 0 time limit, 1 step limit
  double time = 0;        // seconds, time-limited challenges
  int steps = 0;          // moves allowed, step-limited challenges
  int cost = 0;
  std::vector<BoardMove> solution;
};

struct Content {
  std::vector<LevelRow> levels;
  std::vector<ChallengeRow> challenges;
};

// A check a board must pass besides the rules: given the board and its shortest solution, true
// to accept it. The committed content is made with the physics check (tools/fairness), which
// plays the solution through the game; without one, the boards are the rules' alone.
using BoardCheck = std::function<bool(const Board&, const std::vector<BoardMove>&)>;

// The whole content for a seed. Throws std::logic_error if the design cannot be met (a bug in
// the generator, never bad input).
Content Generate(std::uint64_t seed = kDefaultSeed, const BoardCheck& check = {});

// The board's state before the first move, as the rule judges it.
BoardRules::Ends StartEnds(const Board& board);

// Whether a pair that starts wound has another rope between its strands: a head between theirs on
// the bar or an end between theirs on the floor. The pair's turn then spans that rope's line, and
// whether the two touch it when it is freed is for the physics to decide by a hair (braid.h,
// Landing::acrossWrap), so the model could not say what its landing does. The generator refuses
// such boards.
bool WindingStraddlesARope(const Board& board);

}  // namespace levelgen
