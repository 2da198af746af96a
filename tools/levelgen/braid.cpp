/*
 * Keeps two models of the ropes in step through a move: the braid says which ropes cannot come
 * out, the twists settle the landing with that knowledge, and ropes that leave are dropped from
 * the braid.
 */
#include "tools/levelgen/braid.h"

#include <stdexcept>

#include "tools/levelgen/level_design.h"
#include "tools/levelgen/rest_shape.h"

namespace levelgen {

Braid Braid::Initial(const Board& board) {
  std::vector<std::vector<glm::vec3>> shapes;
  for (int k = 0; k < board.ropeCount; ++k) shapes.push_back(BuildRestShape(board.Shape(k)).positions);
  std::optional<RopeBraid> braid = RopeBraid::FromShapes(shapes);
  if (!braid) throw std::logic_error("braid: crossing strands not adjacent");
  return Braid(std::move(*braid));
}

Twists::Landing PlayBraided(const BoardRules& rules, BoardRules::Ends& ends, Twists& twists, Braid& braid,
                            const BoardMove& move) {
  // Has to come before Play, which updates ends: the carry needs the positions from before the
  // move.
  braid.Carry(ends, move);
  unsigned held = 0, across = 0;
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (ends[std::size_t(k)] == BoardRules::kOffBoard) continue;
    const bool back = braid.FreeTo(k, false), front = braid.FreeTo(k, true);
    // One bit per rope: if only rope 2 is stuck both ways, held is 4.
    if (!back && !front) held |= 1u << k;
    if (back != front) across |= 1u << k;
  }
  Twists::Landing landing = twists.Play(rules, ends, move, held);
  landing.acrossWrap = across & landing.freed & ~landing.wound;
  // Wound ropes stay on the board, so they keep their strand.
  for (int k = 0; k < rules.RopeCount(); ++k)
    if (landing.freed & ~landing.wound & (1u << k)) braid.Remove(k);
  return landing;
}

}  // namespace levelgen
