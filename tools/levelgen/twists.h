// How ropes wind around each other in depth, which the crossing rule cannot see.
//
// The crossing rule judges ropes flat, but the ropes are real: where two ropes cross, one lies in
// front. A lifted end always travels in front of every rope (it rises towards the camera), so
// carrying it over another rope's end adds a front crossing. Treat each pair as a two-strand
// braid: its twist is +1 for every time an end passes over the other going towards +x and -1
// going towards -x, and a starting crossing counts +1 when the rope with the lower id (head
// further left) is in front, -1 otherwise. Ends in the same order as the heads give an even twist;
// only 0 is free. A pair at +2 or -2 no longer crosses flat yet is wound once round itself, so the
// ropes touch and the contact test keeps both on the board. A board may also start with such a
// pair (its rest shapes wind round each other, rest_shape.h).
//
// The puzzle is played on (ends, twists): a landing releases the ropes the crossing rule frees
// unless they are wound with a rope that stays (Play). Solve finds a shortest way to clear a board
// in that game, which is what the generator records and the player must find.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "rules/board_rules.h"

namespace levelgen {

struct Board;

class Twists {
 public:
  static constexpr int kPairs = BoardRules::kMaxRopes * (BoardRules::kMaxRopes - 1) / 2;

  // The twists of a board as it starts: +-1 for each crossing, from the depth layers, and the
  // winding of each pair the board starts wound.
  static Twists Initial(const Board& board);

  int Of(int a, int b) const { return twist_[PairIndex(a, b)]; }

  // The move as the ropes play it: every rope the crossing rule releases leaves unless it is wound
  // (twist +-2) with a rope on the board, which touches it so the contact test keeps it; a rope
  // that stays keeps its twists. `freed` and `wound` are masks by rope id: the ropes the crossing
  // rule released, and those of them that stay wound.
  // `held` (by rope id) are ropes the caller knows stay although their twists are all 0: tangled
  // with two others in a way one count per pair cannot see (braid.h, PlayBraided).
  struct Landing {
    unsigned freed = 0;
    unsigned wound = 0;
    unsigned acrossWrap = 0;  // PlayBraided only: freed, unwound, lying across a wrap (braid.h)
  };
  Landing Play(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move, unsigned held = 0);
  // The largest twist magnitude of any pair.
  int MaxTwist() const;

  // Past this a pair is hopelessly wound; the search (and the fairness tool) need not go there.
  static constexpr int kMaxTwist = 3;

  // A shortest list of moves that clears the board as the ropes play it (Play), or nullopt when
  // none does within `maxMoves` (0: no limit). Ties go to the first in LegalMoves order.
  static std::optional<std::vector<BoardMove>> Solve(const Board& board, int maxMoves = 0);
  // The same from any state (ends and twists, as Play leaves them).
  static std::optional<std::vector<BoardMove>> Solve(const BoardRules& rules, const BoardRules::Ends& ends,
                                                     const Twists& twists, int maxMoves = 0);

  bool operator<(const Twists& o) const { return twist_ < o.twist_; }
  bool operator==(const Twists& o) const { return twist_ == o.twist_; }

 private:
  static int PairIndex(int a, int b);
  // The end goes from `from` to `to` in front of every end it passes; no landing yet.
  void Carry(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move);
  void Release(int rope);
  std::array<int, kPairs> twist_{};
};

}  // namespace levelgen
