// The puzzle without the physics: where ends rest, which ropes cross, which leave after a
// landing, and the shortest way to clear a board. Pure and allocation-light, so the level
// generator, the tests and the autoplay all share one rule.
//
// A board state gives, per rope id, the floor point its end rests on, or kOffBoard once the rope
// has left (or when the level does not use it). A move lifts one end and puts it on a free point;
// after every landing each rope that crosses no other rope leaves. Putting an end back on its own
// point is not a move: it costs nothing and changes nothing a solution needs.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "rules/board_layout.h"

// A rope judged as the straight segment from its head to its end.
struct RopeSegment {
  glm::vec3 head;
  glm::vec3 end;
  bool Crosses(const RopeSegment& other) const;
};

// The crossing rule's one pair walk, shared by the rules and the level manager: for each pair
// {a, b} of rope ids whose segments cross, mark(a) and then mark(b). `segment(k)` gives rope k's
// segment, or none for a rope off the board (its pairs are skipped).
template <class Pairs, class SegmentOf, class Mark>
void WalkCrossingPairs(const Pairs& pairs, SegmentOf segment, Mark mark) {
  for (const auto& pair : pairs) {
    const int a = pair[0], b = pair[1];
    const std::optional<RopeSegment> sa = segment(a);
    if (!sa) continue;
    const std::optional<RopeSegment> sb = segment(b);
    if (!sb || !sa->Crosses(*sb)) continue;
    mark(a);
    mark(b);
  }
}

struct BoardMove {
  int rope = 0;
  int from = 0;
  int to = 0;
  bool operator==(const BoardMove&) const = default;
};

class BoardRules {
 public:
  static constexpr int kMaxRopes = 4;
  static constexpr int kPointCount = BoardLayout::kPointCount;
  static constexpr int kOffBoard = -1;
  using Ends = std::array<int, kMaxRopes>;

  // World positions the rule is judged on: element k of heads is rope k's anchor, points are the
  // floor points by index.
  struct Geometry {
    std::vector<glm::vec3> points;
    std::vector<glm::vec3> heads;
  };

  // The board scene's points and heads (BoardLayout).
  static Geometry StandardGeometry(int ropeCount, int type);

  explicit BoardRules(Geometry geometry);
  // The standard board for a level with ropeCount ropes of the given type.
  BoardRules(int ropeCount, int type);

  int RopeCount() const { return static_cast<int>(geometry_.heads.size()); }
  int PointCount() const { return static_cast<int>(geometry_.points.size()); }
  const Geometry& GetGeometry() const { return geometry_; }

  // Well formed: ropes beyond RopeCount are off the board, the others rest on distinct points.
  bool IsValid(const Ends& ends) const;
  static bool IsClear(const Ends& ends);

  // Whether ropes a and b (both on the board) cross, judged on the straight head-to-end segments.
  bool Crosses(const Ends& ends, int a, int b) const;
  // Rope k's segment, or none when it is off the board.
  std::optional<RopeSegment> Segment(const Ends& ends, int rope) const;
  // The ropes on the board that cross at least one other, ascending.
  std::vector<int> CrossingRopes(const Ends& ends) const;
  // The board after a landing: every rope that crosses nothing has left. A rope alone on the
  // board crosses nothing and leaves.
  Ends Land(const Ends& ends) const;

  // Moves open from this state: each end on the board to each free point, by rope id and then
  // by point index.
  std::vector<BoardMove> LegalMoves(const Ends& ends) const;
  // The move and its landing. The move must be legal.
  Ends Apply(const Ends& ends, const BoardMove& move) const;

  // A shortest list of moves that clears the board (empty when it is already clear), found by
  // breadth-first search over states with ties broken by LegalMoves order; nullopt when the
  // board cannot be cleared or the state is not valid.
  std::optional<std::vector<BoardMove>> Solve(const Ends& start) const;

 private:
  // A state as one small integer: base (points + 1) digits, one per rope.
  int Encode(const Ends& ends) const;

  Geometry geometry_;
  std::vector<std::array<int, 2>> pairs_;  // every {a, b} with a < b, in the walk's order
};
