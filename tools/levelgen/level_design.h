// The game's content, generated: 80 normal levels and 14 challenges, each with its shortest
// solution. Everything follows from one seed; nothing is typed in by hand.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/rest_shape.h"

namespace levelgen {

inline constexpr std::uint64_t kDefaultSeed = 0x5EED'2026'1222ULL;
inline constexpr int kNormalLevelCount = 80;
inline constexpr int kChallengeCount = 14;

// One board as it starts: where each rope's end rests and its depth layer.
struct Board {
  int ropeCount = 2;
  int type = 0;  // 1 long ropes, 0 short
  BoardRules::Ends ends{};
  std::array<int, BoardRules::kMaxRopes> layers{};

  RestShapeKey Shape(int rope) const { return {type, rope, ropeCount, ends[std::size_t(rope)], layers[std::size_t(rope)]}; }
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

// The whole content for a seed. Throws std::logic_error if the design cannot be met (a bug in
// the generator, never bad input).
Content Generate(std::uint64_t seed = kDefaultSeed);

// The board's state before the first move, as the rule judges it.
BoardRules::Ends StartEnds(const Board& board);

}  // namespace levelgen
