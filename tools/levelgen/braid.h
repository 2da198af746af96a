// The ropes as a braid: which rope passes in front of which, in the order they cross from the
// bar down to the floor. The pairwise twists (twists.h) keep one count per pair, which cannot see
// three ropes tangled together; the braid can. A rope the crossing rule frees can leave only if
// it can be pulled straight out of the braid, behind every other rope or in front of every one.
//
// Strands are rope ids; the heads on the bar are in id order. A crossing is recorded as the
// strand on the left just before it and whether that one passes in front. Equality of braids is
// decided exactly with Artin's action on the free group (a braid is the automorphism it induces).
#pragma once

#include <string>
#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/twists.h"

namespace levelgen {

struct Board;

class Braid {
 public:
  struct Crossing {
    int left = 0;   // rope id on the left just before the crossing
    int right = 0;  // rope id on the right
    bool leftInFront = false;
  };

  // The braid the board's rest shapes make, read off their particles (crossings in the x-y
  // plane, ordered from the bar down, depth from z).
  static Braid Initial(const Board& board);

  // An end carried from move.from to move.to in front of every rope whose end lies between
  // (`ends` before the move).
  void Carry(const BoardRules::Ends& ends, const BoardMove& move);
  // A rope that left: its crossings go with it.
  void Remove(int rope);
  // Whether the rope can be pulled straight out behind every other rope (front false) or in
  // front of every one: the braid equals the same braid with the rope's crossings all that way.
  bool FreeTo(int rope, bool front) const;

  const std::vector<Crossing>& Crossings() const { return crossings_; }
  // The braid as a canonical text (the free group images), equal for equal braids.
  std::string Key() const;
  unsigned OnBoard() const { return on_; }

 private:
  // Artin's action of a crossing list on the free group of the strands on the board.
  std::vector<std::vector<int>> Action(const std::vector<Crossing>& crossings) const;
  unsigned on_ = 0;
  std::vector<Crossing> crossings_;
};

// The move as the ropes play it, with the braid beside the twists: a rope the crossing rule frees
// that the braid cannot pull out either way is tangled and stays (Twists::Play's `held`). One
// the braid can pull out only one way lies across the wrap of two ropes wound round each other
// on either side of it (their turn spans its line); whether they touch at the contact test is
// up to the physics, so it is flagged in Landing::acrossWrap and, like a free rope, leaves.
Twists::Landing PlayBraided(const BoardRules& rules, BoardRules::Ends& ends, Twists& twists, Braid& braid,
                            const BoardMove& move);

}  // namespace levelgen
