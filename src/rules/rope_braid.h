// The ropes as a braid: which rope passes in front of which, in the order they cross from the
// bar down to the floor. One count per pair cannot see three ropes tangled together; the braid
// can. A rope the crossing rule frees can leave only if it can be pulled straight out of the
// braid, behind every other rope or in front of every one. The level tools judge their boards
// with it, and the game keeps the braid of the board it plays (a rope that can be pulled out one
// way only lies across the wrap of two others; see RopeBraid::AcrossWrap).
//
// Strands are rope ids; the heads on the bar are in id order. A crossing is recorded as the
// strand on the left just before it and whether that one passes in front. Equality of braids is
// decided exactly with Artin's action on the free group (a braid is the automorphism it induces).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "rules/board_rules.h"

class RopeBraid {
 public:
  struct Crossing {
    int left = 0;   // rope id on the left just before the crossing
    int right = 0;  // rope id on the right
    bool leftInFront = false;
  };

  // The braid that ropes lying as these particles make (element k: rope k's particles from the
  // floor end to the head, heads in id order on the bar; crossings in the x-y plane, ordered from
  // the bar down, depth from z, the camera looking from -z). None when the ropes cross three at a
  // point, which no braid records.
  static std::optional<RopeBraid> FromShapes(const std::vector<std::vector<glm::vec3>>& shapes);

  // An end carried from move.from to move.to in front of every rope whose end lies between
  // (`ends` before the move).
  void Carry(const BoardRules::Ends& ends, const BoardMove& move);
  // A rope that left: its crossings go with it.
  void Remove(int rope);
  // Whether the rope can be pulled straight out behind every other rope (front false) or in
  // front of every one: the braid equals the same braid with the rope's crossings all that way.
  bool FreeTo(int rope, bool front) const;
  // The ropes (mask by id) that do not hold this one at its contact test: every other rope on
  // the board when it can be pulled out one way only (it lies across the wrap of ropes wound
  // round each other on either side of it, and is unlinked from all of them). 0 when it can be
  // pulled out both ways or neither.
  unsigned AcrossWrap(int rope) const;

  const std::vector<Crossing>& Crossings() const { return crossings_; }
  // The braid as a canonical text (the free group images), equal for equal braids.
  std::string Key() const;
  unsigned OnBoard() const { return on_; }

 private:
  // Artin's action of a crossing list on the free group of the strands on the board. Throws
  // std::logic_error when a crossing's strands are not side by side (a list no board makes).
  std::vector<std::vector<int>> Action(const std::vector<Crossing>& crossings) const;
  unsigned on_ = 0;
  std::vector<Crossing> crossings_;
};
